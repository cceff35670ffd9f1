import { describe, expect, it } from 'vitest';
import { patchStatement, type PatchColumn } from './patch-update';

interface Patch {
  displayName?: string;
  email?: string;
  roles?: string[];
  separationDate?: Date | null;
}

const columns: PatchColumn<Patch>[] = [
  { field: 'displayName', column: 'display_name' },
  { field: 'email', column: 'email' },
  { field: 'roles', column: 'roles_json', store: (roles) => JSON.stringify(roles) },
  { field: 'separationDate', column: 'separation_date', store: (date) => (date as Date).toISOString() },
];

describe('patch statements', () => {
  it('write nothing for an empty patch or one with only undefined fields', () => {
    expect(patchStatement('staff', 'stf_1', {}, columns, { stampUpdatedAt: true })).toBeNull();
    expect(patchStatement('staff', 'stf_1', { email: undefined }, columns, { stampUpdatedAt: true })).toBeNull();
  });

  it('follow the fixed column order, not the patch order, and put the id last', () => {
    const statement = patchStatement(
      'staff',
      'stf_1',
      { separationDate: new Date('2026-06-30T00:00:00.000Z'), displayName: 'Ann' },
      columns,
      { stampUpdatedAt: false },
    );
    expect(statement).toEqual({
      query: 'UPDATE staff SET display_name = $1, separation_date = $2 WHERE id = $3 AND (display_name IS NOT $1 OR separation_date IS NOT $2)',
      params: ['Ann', '2026-06-30T00:00:00.000Z', 'stf_1'],
    });
  });

  it('store null as NULL and stamp updated_at when asked', () => {
    const statement = patchStatement('staff', 'stf_1', { separationDate: null, roles: ['CAE'] }, columns, {
      stampUpdatedAt: true,
    });
    expect(statement?.query).toBe(
      'UPDATE staff SET roles_json = $1, separation_date = $2, updated_at = $3 WHERE id = $4 AND (roles_json IS NOT $1 OR separation_date IS NOT $2)',
    );
    expect(statement?.params[0]).toBe('["CAE"]');
    expect(statement?.params[1]).toBeNull();
    expect(statement?.params[2]).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    expect(statement?.params[3]).toBe('stf_1');
  });
});
