import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { expect, test } from './fixtures';
import { PlanModel } from './models/plan-model';
import { day, hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands, gate } from './host-replies';

// Written out here rather than imported, so a changed colour in the app shows up.
const GREEN = 'rgb(25, 116, 70)';
const GREEN_BG = 'rgb(212, 237, 218)';
const AMBER_DEEP = 'rgb(141, 97, 0)';
const AMBER_BG = 'rgb(255, 243, 204)';
const BRAND_TEXT = 'rgb(27, 58, 107)';
const TINT_BLUE = 'rgb(238, 243, 250)';
const MUTED = 'rgb(92, 107, 129)';

const PROVENANCE =
  'Drawn from the Yellow Book (GAGAS 2024); shops on another framework can adopt the plan and modify the activities to their purpose.';
const READ_FAILURE =
  'Couldn\u2019t read the quality plan \u2014 your records are intact. Close and reopen the app; if this persists, check that ' +
  'no backup or antivirus tool is holding the database file.';

interface StoredItem {
  year: number;
  activity: string;
  category: string;
  code: string | null;
  owner: string | null;
  target_date: string;
  completed_on: string | null;
  note: string | null;
}
const storedItems = (devhost: Parameters<typeof storedRows>[0]) =>
  storedRows<StoredItem>(
    devhost,
    'SELECT year, activity, category, code, owner, target_date, completed_on, note FROM quality_plan_item ORDER BY year, target_date, activity',
  );

const AFF = /^Collect every staff member/;
const EVAL = /^Perform and sign the annual evaluation/;

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-02-01T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('the year plan', () => {
  test('a year with no plan offers the year plan once; loading it dates eight activities in the header year', async ({ devhost, shell }) => {
    const plan = new PlanModel(shell);
    await plan.open();
    await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Annual Quality Plan \u00b7 2026');
    await expect(plan.main.getByText(/^The year’s quality activities/)).toHaveText(
      'The year\u2019s quality activities, scheduled ahead of time \u2014 the \u201cwe planned it\u201d half that Monitoring and the ' +
        'Annual Evaluation then evidence. Mark each activity done as it happens; the plan prints in the Peer Review Packet as ' +
        'planned\u00a0vs.\u00a0performed. Switch the header audit year to plan a different year.',
    );
    await expect(plan.addButton).toHaveCount(0);
    await expect(plan.emptyCard.locator('p')).toHaveText([
      'No quality plan for 2026 yet',
      'Load the Yellow Book year plan \u2014 eight dated activities covering affirmations, policy review, CPE checkpoints, an ' +
        'engagement inspection, the peer-review clock, and the annual evaluation. ' +
        PROVENANCE,
      'or add your own activity',
    ]);

    await plan.loadPlanButton.click();
    await expect(plan.cards).toHaveCount(8);
    await expect(plan.emptyCard).toHaveCount(0);
    await expect(plan.addButton).toBeVisible();
    await expect(plan.provenance).toHaveText(PROVENANCE);
    const stored = await storedItems(devhost);
    expect(stored.map((item) => item.target_date.slice(0, 10))).toEqual([
      '2026-01-31', '2026-03-31', '2026-06-30', '2026-09-30', '2026-10-31', '2026-10-31', '2026-12-10', '2026-12-15',
    ]);
    expect(stored.every((item) => item.year === 2026 && item.owner === null && item.completed_on === null)).toBe(true);

    // The first card in full: category, code, status, activity.
    const first = plan.cards.first();
    await expect(first.locator('.plan-chip')).toHaveText(['Independence', 'QP-AFF']);
    await expect(first.locator('.plan-chip').first()).toHaveCSS('background-color', TINT_BLUE);
    await expect(first.locator('.plan-chip-code')).toHaveCSS('background-color', 'rgba(0, 0, 0, 0)');
    await expect(plan.badge(EVAL)).toHaveText('Target Dec 15, 2026');
    await expect(plan.badge(EVAL)).toHaveCSS('color', BRAND_TEXT);
    await expect(plan.badge(EVAL)).toHaveCSS('background-color', TINT_BLUE);

    // Another year has its own, empty plan.
    await shell.auditYear.selectOption('2027');
    await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Annual Quality Plan \u00b7 2027');
    await expect(plan.emptyCard.locator('p').first()).toHaveText('No quality plan for 2027 yet');
    await shell.auditYear.selectOption('2026');
    await expect(plan.cards).toHaveCount(8);

    // With other items left, a removed starter item cannot be loaded again.
    await plan.remove(/^Mid-year CPE checkpoint/);
    await expect(plan.cards).toHaveCount(7);
    await expect(plan.loadPlanButton).toHaveCount(0);

    // Removing the last one brings the offer back, and it adds all eight.
    const client = hostClient(devhost);
    for (const item of (await client.listQualityPlanItems(2026)).slice(1)) await client.deleteQualityPlanItem(item.id);
    await shell.auditYear.selectOption('2027');
    await shell.auditYear.selectOption('2026');
    await expect(plan.cards).toHaveCount(1);
    await plan.remove(AFF);
    await expect(plan.emptyCard).toBeVisible();
    await plan.loadPlanButton.click();
    await expect(plan.cards).toHaveCount(8);
  });

  test('a late activity is flagged and counted; one targeted today is not', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    await client.seedQualityPlanStarter(2026);
    await client.createQualityPlanItem({
      year: 2026,
      activity: 'Brief the audit committee on the plan',
      category: 'Other',
      owner: 'CAE',
      targetDate: day('2026-02-01'),
    });
    const plan = new PlanModel(shell);
    await plan.open();
    await expect(plan.summary).toHaveText('0 of 9 performed \u00b7 1 past target date.');
    await expect(plan.summary).toHaveCSS('color', AMBER_DEEP);
    await expect(plan.badge(AFF)).toHaveText('Past target Jan 31, 2026');
    await expect(plan.badge(AFF)).toHaveCSS('color', AMBER_DEEP);
    await expect(plan.badge(AFF)).toHaveCSS('background-color', AMBER_BG);
    await expect(plan.badge('Brief the audit committee')).toHaveText('Target Feb 1, 2026');
    await expect(plan.meta('Brief the audit committee')).toHaveText(['Owner: CAE']);
    // The own item has no code chip.
    await expect(plan.card('Brief the audit committee').locator('.plan-chip')).toHaveText(['Other']);

    await plan.markDone(AFF, '2026-01-30');
    await expect(plan.summary).toHaveText('1 of 9 performed.');
    await expect(plan.summary).toHaveCSS('color', MUTED);
  });

  test('done with an evidence note, undone with the note kept; an invalid date stores nothing', async ({ devhost, shell }) => {
    await hostClient(devhost).seedQualityPlanStarter(2026);
    const plan = new PlanModel(shell);
    await plan.open();

    // The date starts on today; an emptied date is refused on the page's error line.
    await plan.card(EVAL).getByRole('button', { name: 'Mark done', exact: true }).click();
    const form = plan.card(EVAL).getByRole('form', { name: 'Record completion' });
    await expect(form.getByLabel('Date performed')).toHaveValue('02/01/2026');
    await expect(form.getByLabel('Note (optional)')).toHaveAttribute('placeholder', 'e.g., where the evidence lives');
    await expect(plan.card(EVAL).getByRole('button', { name: 'Mark done' })).toHaveCount(0);
    await form.getByLabel('Date performed').fill('');
    await form.getByLabel('Note (optional)').fill('  S:\\QM\\2026\\evaluation.pdf ');
    await form.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(plan.actionError).toHaveText('Pick a valid completion date.');
    expect((await storedItems(devhost)).every((item) => item.completed_on === null)).toBe(true);

    // A day still ahead is accepted.
    await form.getByLabel('Date performed').fill('2026-12-18');
    await form.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(form).toHaveCount(0);
    await expect(plan.actionError).toHaveCount(0);
    await expect(plan.badge(EVAL)).toHaveText('Done Dec 18, 2026');
    await expect(plan.badge(EVAL)).toHaveCSS('color', GREEN);
    await expect(plan.badge(EVAL)).toHaveCSS('background-color', GREEN_BG);
    await expect(plan.meta(EVAL)).toHaveText(['Target was Dec 15, 2026', 'S:\\QM\\2026\\evaluation.pdf']);
    const done = (await storedItems(devhost)).find((item) => item.code === 'QP-EVAL');
    expect(done).toMatchObject({ completed_on: '2026-12-18T00:00:00.000Z', note: 'S:\\QM\\2026\\evaluation.pdf' });

    // The last date entered stays for the next completion; the note starts empty.
    await plan.card(AFF).getByRole('button', { name: 'Mark done', exact: true }).click();
    const next = plan.card(AFF).getByRole('form', { name: 'Record completion' });
    await expect(next.getByLabel('Date performed')).toHaveValue('12/18/2026');
    await expect(next.getByLabel('Note (optional)')).toHaveValue('');
    await next.getByRole('button', { name: 'Cancel', exact: true }).click();
    await expect(next).toHaveCount(0);

    await plan.card(EVAL).getByRole('button', { name: 'Undo done', exact: true }).click();
    await expect(plan.badge(EVAL)).toHaveText('Target Dec 15, 2026');
    await expect(plan.meta(EVAL)).toHaveText(['S:\\QM\\2026\\evaluation.pdf']);
    expect((await storedItems(devhost)).find((item) => item.code === 'QP-EVAL')).toMatchObject({
      completed_on: null,
      note: 'S:\\QM\\2026\\evaluation.pdf',
    });
    // Marking it done again offers the kept note, so a plain save does not wipe it.
    await plan.card(EVAL).getByRole('button', { name: 'Mark done', exact: true }).click();
    await expect(plan.card(EVAL).getByLabel('Note (optional)')).toHaveValue('S:\\QM\\2026\\evaluation.pdf');
  });

  test('own activities: added to the header year, checked, edited in place', async ({ devhost, shell }) => {
    const plan = new PlanModel(shell);
    await plan.open();
    await plan.emptyCard.getByRole('button', { name: 'or add your own activity' }).click();
    await expect(plan.emptyCard).toHaveCount(0);
    const form = plan.addForm;
    await expect(form).toHaveAccessibleName('Add a 2026 plan activity');
    await expect(form.getByLabel('Category')).toHaveValue('Monitoring');
    await expect(form.getByLabel('Category').locator('option')).toHaveText([
      'Independence', 'CPE', 'Policies', 'Monitoring', 'Peer review', 'Evaluation', 'Other',
    ]);
    await expect(form.getByLabel('Target date')).toHaveValue('12/15/2026');
    await expect(form.getByLabel('Activity')).toHaveAttribute('placeholder', 'e.g., Inspect one completed engagement');
    await expect(form.getByLabel('Owner (optional)')).toHaveAttribute('placeholder', 'a name, or e.g. CAE');

    const save = form.getByRole('button', { name: 'Save', exact: true });
    await plan.fill(form, { activity: '   ' });
    await save.click();
    await expect(form.getByRole('alert')).toHaveText('Describe the activity.');
    await plan.fill(form, { activity: 'Inspect the Parks audit', target: '' });
    await save.click();
    await expect(form.getByRole('alert')).toHaveText('Pick a valid target date.');
    expect(await storedItems(devhost)).toEqual([]);

    // The header year switched with the form open: the form follows it.
    await shell.auditYear.selectOption('2025');
    await expect(form).toHaveAccessibleName('Add a 2025 plan activity');
    await plan.add({ activity: '  Inspect the Parks audit ', owner: ' ', target: '2026-03-01' });
    await plan.addButton.click();
    await plan.add({ activity: 'Quarterly remediation review', category: 'Evaluation', owner: ' J. Ortiz ', target: '2025-04-15' });
    expect(await storedItems(devhost)).toMatchObject([
      { year: 2025, activity: 'Quarterly remediation review', category: 'Evaluation', owner: 'J. Ortiz', target_date: '2025-04-15T00:00:00.000Z' },
      { year: 2025, activity: 'Inspect the Parks audit', category: 'Monitoring', owner: null, code: null, target_date: '2026-03-01T00:00:00.000Z' },
    ]);
    await expect(plan.activities()).toHaveText(['Quarterly remediation review', 'Inspect the Parks audit']);

    // Editing: the form takes the card's place; the year never changes.
    await plan.card('Quarterly remediation review').getByRole('button', { name: 'Edit', exact: true }).click();
    const edit = plan.editForm;
    await expect(edit.getByLabel('Owner (optional)')).toHaveValue('J. Ortiz');
    await expect(edit.getByLabel('Target date')).toHaveValue('04/15/2025');
    await plan.fill(edit, { activity: 'Quarterly remediation review (Q2)', owner: '', target: '2026-06-30', category: 'Other' });
    await edit.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(edit).toHaveCount(0);
    await expect(plan.activities()).toHaveText(['Inspect the Parks audit', 'Quarterly remediation review (Q2)']);
    expect((await storedItems(devhost))[1]).toMatchObject({ year: 2025, category: 'Other', owner: null, target_date: '2026-06-30T00:00:00.000Z' });
    await shell.auditYear.selectOption('2026');
    await expect(plan.emptyCard).toBeVisible();
  });

  test('the default target date follows the header year until a date is picked', async ({ devhost, shell }) => {
    const plan = new PlanModel(shell);
    await plan.open();
    await shell.auditYear.selectOption('2025');
    await plan.emptyCard.getByRole('button', { name: 'or add your own activity' }).click();
    const form = plan.addForm;
    await expect(form.getByLabel('Target date')).toHaveValue('12/15/2025');
    await plan.fill(form, { activity: 'Inspect the Parks audit' });
    await shell.auditYear.selectOption('2027');
    await expect(form).toHaveAccessibleName('Add a 2027 plan activity');
    await expect(form.getByLabel('Activity')).toHaveValue('Inspect the Parks audit');
    await expect(form.getByLabel('Target date')).toHaveValue('12/15/2027');
    await plan.add({});
    await expect(plan.badge('Inspect the Parks audit')).not.toHaveText(/^Past target/);

    // A picked date is the user's and stays when the year moves.
    await plan.addButton.click();
    await plan.fill(plan.addForm, { activity: 'Quarterly remediation review', target: '2027-04-15' });
    await shell.auditYear.selectOption('2028');
    await expect(plan.addForm.getByLabel('Target date')).toHaveValue('2027-04-15');
    await plan.add({});
    expect((await storedItems(devhost)).map((item) => [item.year, item.activity, item.target_date.slice(0, 10)])).toEqual([
      [2027, 'Inspect the Parks audit', '2027-12-15'],
      [2028, 'Quarterly remediation review', '2027-04-15'],
    ]);
  });
});

test.describe('failures', () => {
  test('each action says what failed and leaves the plan as it was', async ({ page, devhost, shell }) => {
    const plan = new PlanModel(shell);
    await plan.open();
    const failing = (pattern: RegExp) =>
      answerCommands(page, (command, query) => command === hostCommands.execute && pattern.test(query), { error: 'database is locked' });

    // Loading the plan: "Loading…" while it runs, then the prefixed message.
    const held = gate();
    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('INSERT INTO quality_plan_item'), { error: 'database is locked' }, held.opened);
    await plan.loadPlanButton.click();
    await expect(plan.loadPlanButton).toHaveText('Loading\u2026');
    await expect(plan.loadPlanButton).toBeDisabled();
    held.open();
    await expect(plan.actionError).toHaveText('Couldn\u2019t load the starter plan: database is locked');
    await expect(plan.loadPlanButton).toBeEnabled();
    await page.unrouteAll();

    await plan.loadPlanButton.click();
    await expect(plan.cards).toHaveCount(8);
    await expect(plan.actionError).toHaveCount(0);

    await failing(/^UPDATE quality_plan_item/);
    await plan.markDone(AFF, '2026-01-30');
    await expect(plan.actionError).toHaveText('Couldn\u2019t record completion: database is locked');
    // The form stays open with what was entered.
    await expect(plan.card(AFF).getByLabel('Date performed')).toHaveValue('01/30/2026');
    await page.unrouteAll();
    await plan.card(AFF).getByRole('button', { name: 'Save', exact: true }).click();
    await expect(plan.badge(AFF)).toHaveText('Done Jan 30, 2026');

    await failing(/^UPDATE quality_plan_item/);
    await plan.card(AFF).getByRole('button', { name: 'Undo done', exact: true }).click();
    await expect(plan.actionError).toHaveText('Couldn\u2019t reopen: database is locked');
    await expect(plan.badge(AFF)).toHaveText('Done Jan 30, 2026');
    await page.unrouteAll();

    await failing(/^DELETE FROM quality_plan_item/);
    await plan.remove(EVAL);
    await expect(plan.actionError).toHaveText('Couldn\u2019t remove: database is locked');
    await expect(plan.cards).toHaveCount(8);
    await page.unrouteAll();

    // A failed save shows the message alone and keeps the form.
    await failing(/^INSERT INTO quality_plan_item/);
    await plan.addButton.click();
    await plan.fill(plan.addForm, { activity: 'Walkthrough of the new workpaper system' });
    await plan.addForm.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(plan.addForm.getByRole('alert')).toHaveText('database is locked');
    await expect(plan.addForm.getByLabel('Activity')).toHaveValue('Walkthrough of the new workpaper system');
    expect(await storedItems(devhost)).toHaveLength(8);
  });

  test('a failed read says so over an empty plan, until a good load', async ({ page, devhost, shell }) => {
    await hostClient(devhost).seedQualityPlanStarter(2026);
    await answerCommands(page, (command, query) => command === hostCommands.select && /FROM quality_plan_item WHERE year/.test(query), {
      error: 'database is locked',
    });
    const plan = new PlanModel(shell);
    await plan.open();
    await expect(plan.readFailure).toHaveText(READ_FAILURE);
    await expect(plan.readFailure).toHaveCSS('color', 'rgb(179, 53, 40)');
    await expect(plan.cards).toHaveCount(0);
    await expect(plan.emptyCard).toBeVisible();
    // The plan may well be stored: nothing on the empty card may add to it until it is read.
    await expect(plan.emptyCard.getByRole('button')).toHaveCount(2);
    for (const button of await plan.emptyCard.getByRole('button').all()) await expect(button).toBeDisabled();
    await expect(plan.main.getByRole('button', { name: 'Print / Save as PDF' })).toBeDisabled();
    await page.unrouteAll();
    await shell.auditYear.selectOption('2025');
    await shell.auditYear.selectOption('2026');
    await expect(plan.readFailure).toHaveCount(0);
    await expect(plan.cards).toHaveCount(8);
  });
});

test('prints the year plan as planned against performed, without the page around it', async ({ page, devhost, shell }) => {
  const client = hostClient(devhost);
  await client.seedQualityPlanStarter(2026);
  const [affirmations] = await client.listQualityPlanItems(2026);
  await client.updateQualityPlanItem(affirmations!.id, { completedOn: day('2026-01-28'), owner: 'CAE', note: 'binder 3' });
  const plan = new PlanModel(shell);
  await plan.open();
  // Dark on screen; paper is light all the same.
  await page.emulateMedia({ colorScheme: 'dark' });
  await plan.card(EVAL).getByRole('button', { name: 'Mark done', exact: true }).click();

  // The page's own button opens the print dialog, under the plan's title and year: the file name a "Save as PDF" offers.
  await page.evaluate(() => {
    const titles: string[] = [];
    (window as unknown as { printedTitles: string[] }).printedTitles = titles;
    window.print = () => titles.push(document.title);
  });
  await plan.main.getByRole('button', { name: 'Print / Save as PDF', exact: true }).click();
  await expect
    .poll(() => page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles))
    .toEqual(['Annual Quality Plan FY2026']);
  for (const scheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.screenshot({ path: test.info().outputPath(`plan-print-button-${scheme}.png`) });
  }

  const file = test.info().outputPath('plan.pdf');
  writeFileSync(file, await page.pdf({ format: 'Letter' }));
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
  const flat = text.replace(/\s+/g, ' ');
  expect(flat).toContain('Quality Management \u2014 Annual Quality Plan \u00b7 2026');
  expect(flat).toContain('Planned vs. performed');
  expect(flat).toContain('1 of 8 performed.');
  for (const heading of ['Activity', 'Category', 'Owner', 'Target', 'Performed']) expect(flat).toContain(heading);
  expect(flat).toContain('Collect every staff member’s annual Independence CAE Jan 31, 2026 Jan 28, 2026');
  expect(flat).toContain('record receipt. \u00b7 binder 3');
  expect(text.match(/Not yet performed/g)).toHaveLength(7);
  for (const screenOnly of ['Risk Assessment', 'Mark done', 'Undo done', '+ Add activity', 'Remove', 'Date performed', 'Staff & CPE', 'Brellwick \u00b7', 'Audit year', 'Print / Save as PDF', PROVENANCE.slice(0, 30)]) {
    expect(flat).not.toContain(screenOnly);
  }
});
