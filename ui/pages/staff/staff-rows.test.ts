import { describe, expect, it } from 'vitest';
import type { CpeEvent, Staff } from '../../client/records/staff';
import { selectionAfterLoad, type StaffRow } from './staff-rows';

describe('selection after a load', () => {
  const row = (id: string): StaffRow => ({ staff: { id } as Staff, entries: [] as CpeEvent[], affirmationCount: 0, statementCount: 0, affirmationIds: [], statementIds: [] });
  const rows = [row('a'), row('b')];

  it.each([
    { chosen: 'b', list: rows, selected: 'b' },
    { chosen: null, list: rows, selected: 'a' },
    { chosen: 'gone', list: rows, selected: 'a' },
    { chosen: null, list: [], selected: null },
    { chosen: 'a', list: [], selected: null },
  ])('chosen $chosen → $selected', ({ chosen, list, selected }) => {
    expect(selectionAfterLoad(list, chosen)).toBe(selected);
  });
});
