import { describe, expect, it } from 'vitest';
import type { ColumnChange, HistoryEntry } from '../records/history';
import { changeSentence, entryHeadline, entrySentences, historySizeText } from './history-words';

describe('a change in plain words', () => {
  it.each<[string, string, ColumnChange, string]>([
    ['a due date moved', 'due_date', { old: '2026-03-01T00:00:00.000Z', new: '2026-06-30T00:00:00.000Z' }, 'Due date changed from Mar 1, 2026 to Jun 30, 2026'],
    ['a status key', 'status', { old: 'Open', new: 'Remediated' }, 'Status changed from Open to Remediated'],
    ['a key of two words', 'status', { old: 'Open', new: 'InRemediation' }, 'Status changed from Open to In remediation'],
    ['a day typed in the shell', 'due_date', { old: '2026-03-01', new: '2026-06-30' }, 'Due date changed from Mar 1, 2026 to Jun 30, 2026'],
    ['a value set', 'owner', { new: 'Dana' }, 'Owner set to Dana'],
    ['a value cleared', 'due_date', { old: '2026-03-01T00:00:00.000Z' }, 'Due date cleared (was Mar 1, 2026)'],
    ['an SQM component', 'component', { old: 'Resources', new: 'MonitoringRemediation' }, 'Component changed from Resources to Monitoring & remediation'],
    ['a large text', 'body', { old: 'We hire.', new: { large: 1, bytes: 20480 } }, 'Body changed from We hire. to a long text (20 KB, not kept)'],
    ['a column with a name of its own', 'corrective', { old: 'Fix', new: 'Fix it' }, 'Recommendation changed from Fix to Fix it'],
    ['structured contents', 'threats_json', { old: '{}', new: '{"Bias":{}}' }, 'Threats changed'],
    ['a number', 'minutes', { old: 60, new: 90 }, 'Minutes changed from 60 min to 90 min'],
  ])('%s', (_, column, change, sentence) => {
    expect(changeSentence(column, change)).toBe(sentence);
  });

  const entry = (operation: HistoryEntry['operation'], changes: HistoryEntry['changes']): HistoryEntry => ({
    id: 1,
    changedAt: '2026-03-01T12:00:00.000Z',
    table: 'finding',
    recordId: 'fnd_1',
    operation,
    changes,
    afterSigning: false,
    recordLabel: 'Late reviews',
  });

  it('leaves out the bookkeeping stamps, and says so when nothing else changed', () => {
    const changes = { updated_at: { old: 'a', new: 'b' }, title: { old: 'A', new: 'B' } };
    expect(entrySentences(entry('update', changes))).toEqual(['Title changed from A to B']);
    expect(entrySentences(entry('update', { updated_at: { old: 'a', new: 'b' } }))).toEqual(['Saved again with no change to what it says']);
  });

  it.each<[HistoryEntry['operation'], string]>([
    ['insert', 'Finding created'],
    ['update', 'Finding changed'],
    ['delete', 'Finding deleted'],
  ])('heads a %s with what happened', (operation, headline) => {
    expect(entryHeadline(entry(operation, {}))).toBe(headline);
    if (operation !== 'update') expect(entrySentences(entry(operation, { title: { new: 'x' } }))).toEqual([]);
  });
});

it.each([
  [0, 0, 'No changes recorded yet.'],
  [1, 200, '1 change recorded, about 1 KB.'],
  [1204, 317_440, '1,204 changes recorded, about 310 KB.'],
  [90_000, 31_457_280, '90,000 changes recorded, about 30 MB.'],
])('the size of %i changes in %i bytes reads “%s”', (entries, bytes, text) => {
  expect(historySizeText({ entries, bytes }, 'en-US')).toBe(text);
});
