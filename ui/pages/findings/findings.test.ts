// The finding form's checks and what a save writes, read back through a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { useDevhost } from '../../tests/use-devhost';
import { editFindingValues, checkFindingForm, findingFields, newFindingValues } from './finding-form-values';
import { elementLabel, findingDateText } from './finding-labels';

useDevhost();
const client = createDatabaseClient();

describe('finding form checks', () => {
  const good = { ...newFindingValues('e1'), title: 'Deposits late', identified: '2026-03-05' };
  it.each([
    ['no engagement on a new finding', { engagementId: '' }, true, 'Pick an engagement.'],
    ['a title of spaces', { title: '  ' }, true, 'A title is required.'],
    ['the engagement before the title', { engagementId: '', title: '' }, true, 'Pick an engagement.'],
    ['no identified date', { identified: '' }, true, 'Enter a valid identified date.'],
    ['a day that does not exist', { identified: '2026-02-30' }, true, 'Enter a valid identified date.'],
    ['a half-typed identified date', { identified: '', identifiedIncomplete: true }, true, 'Enter a valid identified date.'],
    ['a due date that is no date', { due: '2026-13-01' }, true, 'Enter a valid due date (or clear it).'],
    ['a half-typed due date', { dueIncomplete: true }, true, 'Enter a valid due date (or clear it).'],
    ['an empty due date', { due: '' }, true, null],
    ['an edit, which has no engagement choice', { engagementId: '' }, false, null],
  ])('%s', (_name, change, isNew, message) => {
    expect(checkFindingForm({ ...good, ...change }, isNew)).toBe(message);
  });
});

describe('saving', () => {
  it('writes trimmed texts, clears emptied fields and keeps the stored day', async () => {
    const audit = await client.createEngagement({ title: 'Cash Handling', category: 'NonGagasEngagement', year: 2026 });
    const values = {
      ...newFindingValues(audit.id),
      title: '  Deposits late ',
      category: 'Cash Handling & Revenue',
      identified: '2026-03-05',
      due: '2026-04-01',
      condition: ' Deposits held three days ',
      corrective: 'Deposit daily',
    };
    const { title, severity, category, identifiedAt, dueDate, ...texts } = findingFields(values);
    const created = await client.createFinding({ engagementId: audit.id, title, severity, category, identifiedAt, dueDate, ...texts });
    expect(created).toMatchObject({
      title: 'Deposits late',
      category: 'Cash Handling & Revenue',
      framework: 'IIA',
      condition: 'Deposits held three days',
      criteria: null,
      corrective: 'Deposit daily',
    });
    expect(findingDateText(created.identifiedAt, 'en-US')).toBe('Mar 5, 2026');

    const edited = editFindingValues(created);
    expect(edited).toMatchObject({ identified: '2026-03-05', due: '2026-04-01', category: 'Cash Handling & Revenue' });
    const updated = await client.updateFinding(created.id, {
      ...findingFields({ ...edited, category: '\u2014', due: '', condition: '  ' }),
      status: edited.status,
    });
    expect(updated).toMatchObject({ category: null, dueDate: null, condition: null, corrective: 'Deposit daily', title: 'Deposits late' });
    expect(updated.identifiedAt.toISOString()).toBe('2026-03-05T00:00:00.000Z');
  });
});

describe('element labels', () => {
  it.each([
    ['GAGAS', ['Condition', 'Criteria', 'Cause', 'Effect', 'Recommendation']],
    ['IIA', ['Condition', 'Criteria', 'Cause', 'Consequence', 'Corrective action']],
  ] as const)('%s', (framework, labels) => {
    expect((['condition', 'criteria', 'cause', 'consequence', 'corrective'] as const).map((field) => elementLabel(framework, field))).toEqual(labels);
  });
});
