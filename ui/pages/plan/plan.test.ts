// The plan's derived states and texts, read from items stored in a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { useDevhost } from '../../tests/use-devhost';
import {
  checkActivityForm,
  checkCompletion,
  editActivityValues,
  metaParts,
  newActivityValues,
  planState,
  printedRow,
  statusBadge,
  summaryLine,
} from './plan-rules';

useDevhost();
const client = createDatabaseClient();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

describe('plan states, on items stored through the bridge', () => {
  it('is late only while open and strictly before today; done whatever the target', async () => {
    await client.seedQualityPlanStarter(2026);
    const own = await client.createQualityPlanItem({
      year: 2026,
      activity: 'Brief the new deputy on the QM system',
      category: 'Other',
      targetDate: day('2026-02-01'),
    });
    const today = day('2026-02-01');
    const items = await client.listQualityPlanItems(2026);
    const stateOf = (activity: string) => planState(items.find((item) => item.activity.startsWith(activity))!, today);

    expect(stateOf('Collect every staff member')).toBe('late');
    expect(stateOf('Brief the new deputy')).toBe('planned');
    expect(stateOf('Perform and sign the annual evaluation')).toBe('planned');
    expect(summaryLine(items, today)).toEqual({ text: '0 of 9 performed \u00b7 1 past target date.', late: true });

    // Done early, on a day still ahead, and done late all count as performed.
    const affirmations = items.find((item) => item.code === 'QP-AFF')!;
    const evaluation = items.find((item) => item.code === 'QP-EVAL')!;
    await client.updateQualityPlanItem(affirmations.id, { completedOn: day('2026-02-03'), note: 'binder 4' });
    await client.updateQualityPlanItem(evaluation.id, { completedOn: day('2026-12-20') });
    await client.updateQualityPlanItem(own.id, { completedOn: day('2026-01-15') });
    const after = await client.listQualityPlanItems(2026);
    expect(after.map((item) => planState(item, today)).filter((state) => state === 'done')).toHaveLength(3);
    expect(summaryLine(after, today)).toEqual({ text: '3 of 9 performed.', late: false });

    // Reopening keeps the note and makes the item late again.
    await client.updateQualityPlanItem(affirmations.id, { completedOn: null });
    const reopened = (await client.listQualityPlanItems(2026)).find((item) => item.id === affirmations.id)!;
    expect(reopened.note).toBe('binder 4');
    expect(planState(reopened, today)).toBe('late');
  });

  it('names each state with its badge, tone and meta line', () => {
    const base = { targetDate: day('2026-01-31'), completedOn: null, owner: null, note: null };
    const cases = [
      ['planned', day('2026-01-31'), base, { text: 'Target Jan 31, 2026', tone: 'target' }, []],
      ['late', day('2026-02-01'), base, { text: 'Past target Jan 31, 2026', tone: 'amber' }, []],
      [
        'done',
        day('2026-02-01'),
        { ...base, completedOn: day('2026-02-05'), owner: 'CAE', note: 'S:\\QM\\2026' },
        { text: 'Done Feb 5, 2026', tone: 'green' },
        ['Owner: CAE', 'Target was Jan 31, 2026', 'S:\\QM\\2026'],
      ],
    ] as const;
    for (const [, today, item, badge, meta] of cases) {
      expect(statusBadge(item, today, 'en-US')).toEqual(badge);
      expect(metaParts(item, 'en-US')).toEqual(meta);
    }
    expect(summaryLine([])).toEqual({ text: '0 of 0 performed.', late: false });
  });

  it('prints planned against performed, a dash for no owner', async () => {
    const first = (await client.listQualityPlanItems(2026)).find((item) => item.code === null);
    expect(printedRow(first!, 'en-US')).toEqual({
      activity: 'Brief the new deputy on the QM system',
      category: 'Other',
      owner: '\u2014',
      target: 'Feb 1, 2026',
      performed: 'Jan 15, 2026',
    });
    const open = { ...first!, owner: 'Deputy', completedOn: null, note: 'see memo' };
    expect(printedRow(open, 'en-US')).toMatchObject({
      activity: 'Brief the new deputy on the QM system \u00b7 see memo',
      owner: 'Deputy',
      performed: 'Not yet performed',
    });
  });
});

describe('activity form', () => {
  const good = { ...newActivityValues(2027), activity: '  Inspect one engagement ', owner: '  ' };

  it('starts on Monitoring, 15 December of the year shown', () => {
    expect(newActivityValues(2027)).toEqual({
      activity: '',
      category: 'Monitoring',
      owner: '',
      targetDate: '2027-12-15',
      targetIncomplete: false,
    });
  });

  it.each([
    ['an activity of spaces', { activity: '   ' }, 'Describe the activity.'],
    ['the activity before the date', { activity: '', targetDate: '' }, 'Describe the activity.'],
    ['no target date', { targetDate: '' }, 'Pick a valid target date.'],
    ['a day that does not exist', { targetDate: '2027-02-29' }, 'Pick a valid target date.'],
    ['a half-typed date', { targetDate: '', targetIncomplete: true }, 'Pick a valid target date.'],
  ])('refuses %s', (_name, change, message) => {
    expect(checkActivityForm({ ...good, ...change })).toEqual({ error: message });
  });

  it('sends trimmed texts, a null owner when empty and the day at UTC midnight', () => {
    expect(checkActivityForm(good)).toEqual({
      fields: { activity: 'Inspect one engagement', category: 'Monitoring', owner: null, targetDate: day('2027-12-15') },
    });
  });

  it('edits an item with its stored day, never shifted', async () => {
    const item = (await client.listQualityPlanItems(2026)).find((entry) => entry.code === 'QP-CPE-YE')!;
    expect(editActivityValues(item)).toMatchObject({ category: 'CPE', owner: '', targetDate: '2026-12-10' });
  });
});

describe('completion', () => {
  it.each([
    ['', false],
    ['2026-02-30', false],
    ['', true],
  ])('refuses the date "%s" (half-typed: %s)', (text, incomplete) => {
    expect(checkCompletion(text, incomplete, 'x')).toEqual({ error: 'Pick a valid completion date.' });
  });

  it('records the day at UTC midnight with a trimmed note, null when empty', () => {
    expect(checkCompletion('2026-06-30', false, '  binder 2 ')).toEqual({ completedOn: day('2026-06-30'), note: 'binder 2' });
    expect(checkCompletion('2026-06-30', false, '   ')).toEqual({ completedOn: day('2026-06-30'), note: null });
  });
});
