import { describe, expect, it } from 'vitest';
import type { AttachedRecord, ColumnChange, HistoryEntry } from '../records/history';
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
    attachedTo: null,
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

  const fileEntry = (operation: HistoryEntry['operation'], attachedTo: AttachedRecord): HistoryEntry => ({
    ...entry(operation, {}),
    table: 'attachment',
    recordId: 'att_1',
    recordLabel: 'qc-first.pdf',
    attachedTo,
  });

  it.each<[string, HistoryEntry['operation'], AttachedRecord, string]>([
    ['a file attached', 'insert', { table: 'finding', label: '2026-003 Overtime approvals', gone: false }, 'File attached to finding 2026-003 Overtime approvals'],
    ['a file removed', 'delete', { table: 'finding', label: '2026-003 Overtime approvals', gone: false }, 'File removed from finding 2026-003 Overtime approvals'],
    ['a record deleted since', 'insert', { table: 'peer_review', label: 'State Auditors', gone: true }, 'File attached to peer review State Auditors (since deleted)'],
    ['a record whose name was never known', 'delete', { table: 'quality_evaluation', label: null, gone: true }, 'File removed from an annual evaluation (since deleted)'],
    ['a kind named in capitals', 'insert', { table: 'cpe_event', label: 'Ethics', gone: false }, 'File attached to CPE entry Ethics'],
    ['a kind unknown to this version', 'insert', { table: 'audit_memo', label: null, gone: false }, 'File attached to an audit memo'],
  ])('names the record of %s', (_, operation, attachedTo, headline) => {
    expect(entryHeadline(fileEntry(operation, attachedTo))).toBe(headline);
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
