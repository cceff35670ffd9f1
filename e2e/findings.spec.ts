import { axeViolations } from './axe';
import { expect, test } from './fixtures';
import { FindingsModel } from './models/findings-model';
import { day, hostClient, storedRows } from './host-records';
import type { RunningDevhost } from '../ui/tests/devhost';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands } from './host-replies';

// Written out here rather than imported, so a changed colour in the app shows up.
const RED = 'rgb(179, 53, 40)';
const MUTED = 'rgb(92, 107, 129)';
const GREEN = 'rgb(25, 116, 70)';
const ORANGE = 'rgb(167, 75, 24)';
const ORANGE_BG = 'rgb(251, 227, 210)';

interface StoredFinding {
  short_id: string;
  title: string;
  framework: string;
  status: string;
  category: string | null;
  due_date: string | null;
  resolved_at: string | null;
  condition: string | null;
  consequence: string | null;
  action_plan: string | null;
}
const storedFindings = (devhost: RunningDevhost) =>
  storedRows<StoredFinding>(
    devhost,
    'SELECT short_id, title, framework, status, category, due_date, resolved_at, condition, consequence, action_plan FROM finding ORDER BY short_id',
  );

async function seedEngagements(devhost: RunningDevhost) {
  const client = hostClient(devhost);
  const cash = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  const advisory = await client.createEngagement({ title: 'IT Advisory', category: 'NonGagasEngagement', year: 2026 });
  const old = await client.createEngagement({ title: 'Fleet Fuel Cards', category: 'PerformanceAudit', year: 2025 });
  return { client, cash, advisory, old };
}

test.beforeEach(async ({ page }) => {
  // Local noon on 20 May 2026: "yesterday" is 19 May.
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('raising findings', () => {
  test('the framework of the engagement labels the elements; short ids run on past a delete', async ({ devhost, shell }) => {
    await seedEngagements(devhost);
    const findings = new FindingsModel(shell);
    await findings.open();
    await expect(shell.pageHeading).toHaveText('Findings');
    await expect(findings.emptyText).toHaveText('No findings for 2026 \u2014 use \u201c+ Add finding\u201d above.');

    await findings.addButton.click();
    const form = findings.addForm;
    await expect(form.getByLabel('Engagement').locator('option')).toHaveText(['Cash Handling', 'IT Advisory']);
    await expect(form.getByLabel('Engagement')).toHaveValue(/.+/);
    await expect(form.getByLabel('Severity')).toHaveValue('Medium');
    await expect(form.getByLabel('Category')).toHaveValue('\u2014');
    await expect(form.getByLabel('Identified')).toHaveValue('05/20/2026');
    await expect(form.getByLabel('Status')).toHaveCount(0);
    const labels = form.locator('textarea').locator('xpath=..').locator('.orv-field-label');
    await expect(labels).toHaveText(['Condition', 'Criteria', 'Cause', 'Effect', 'Recommendation', 'Management response']);
    await findings.fill(form, { engagement: 'IT Advisory' });
    await expect(labels).toHaveText(['Condition', 'Criteria', 'Cause', 'Consequence', 'Corrective action', 'Management response']);

    // The checks, in their order, before anything is written.
    await form.getByRole('button', { name: 'Save finding' }).click();
    await expect(form.getByRole('alert')).toHaveText('A title is required.');
    await findings.fill(form, { title: 'Shared admin passwords', due: '' });
    await form.getByLabel('Identified').fill('');
    await form.getByRole('button', { name: 'Save finding' }).click();
    await expect(form.getByRole('alert')).toHaveText('Enter a valid identified date.');
    expect(await storedFindings(devhost)).toEqual([]);

    await findings.fill(form, {
      identified: '2026-04-02',
      severity: 'High',
      category: 'IT Security',
      elements: { Condition: 'Three admins share one password', Consequence: 'Changes cannot be traced' },
      response: 'Named accounts by July',
    });
    await form.getByRole('button', { name: 'Save finding' }).click();
    await expect(form).toHaveCount(0);
    await findings.add({ title: 'Deposits held for days', engagement: 'Cash Handling', elements: { Effect: 'Cash at risk' } });

    await expect(findings.shortIds()).toHaveText(['F-001', 'F-002']);
    const first = findings.card('F-001');
    await expect(first.locator('.orv-card-title')).toHaveText('Shared admin passwords');
    await expect(first.locator('.orv-card-subtitle')).toHaveText('IT Advisory');
    await expect(first.locator('.finding-chip')).toHaveText(['IT Security', 'IIA', 'Identified Apr 2, 2026']);
    await expect(findings.elementLines('F-001')).toHaveText([
      'Condition: Three admins share one password',
      'Consequence: Changes cannot be traced',
      'Management response: Named accounts by July',
    ]);
    await expect(first.locator('.orv-badge').first()).toHaveText('High');
    await expect(first.locator('.orv-badge').first()).toHaveCSS('color', ORANGE);
    await expect(first.locator('.orv-badge').first()).toHaveCSS('background-color', ORANGE_BG);
    await expect(first.locator('.orv-badge').nth(1)).toHaveText('Open');
    await expect(findings.elementLines('F-002')).toHaveText(['Effect: Cash at risk']);
    expect((await storedFindings(devhost)).map(({ short_id, framework }) => [short_id, framework])).toEqual([
      ['F-001', 'IIA'],
      ['F-002', 'GAGAS'],
    ]);

    // Two steps to delete; the number is not handed out again.
    await findings.card('F-002').getByRole('button', { name: 'Delete finding' }).click();
    await expect(findings.cards).toHaveCount(2);
    await findings.card('F-002').getByRole('button', { name: 'Delete?' }).click();
    await expect(findings.shortIds()).toHaveText(['F-001']);
    await findings.add({ title: 'Petty cash counts skipped' });
    await expect(findings.shortIds()).toHaveText(['F-001', 'F-003']);
  });

  test('overdue until remediated; an edit keeps what it did not touch and clears what was emptied', async ({ devhost, shell }) => {
    const { client, cash } = await seedEngagements(devhost);
    await client.createFinding({
      engagementId: cash.id,
      title: 'Deposits held for days',
      severity: 'Critical',
      category: 'Cash Handling & Revenue',
      identifiedAt: day('2026-03-01'),
      dueDate: day('2026-05-19'),
      condition: 'Deposits held up to five days',
      actionPlan: 'Daily deposits from June',
    });
    const findings = new FindingsModel(shell);
    await findings.open();
    const card = findings.card('F-001');
    const due = card.locator('.finding-due');
    await expect(due).toHaveText(' \u00b7 Due May 19, 2026 (overdue)');
    await expect(due).toHaveCSS('color', RED);
    await expect(due).toHaveCSS('font-weight', '600');

    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    await expect(findings.editForm).toHaveAccessibleName('Edit finding F-001');
    await expect(findings.editForm.getByText('Cash Handling', { exact: true })).toBeVisible();
    await expect(findings.editForm.getByLabel('Engagement')).toHaveCount(0);
    await findings.fill(findings.editForm, { status: 'Remediated' });
    await findings.editForm.getByRole('button', { name: 'Save changes' }).click();
    await expect(due).toHaveText(' \u00b7 Due May 19, 2026');
    await expect(due).toHaveCSS('color', MUTED);
    await expect(card.locator('.orv-badge').nth(1)).toHaveText('Remediated');
    await expect(card.locator('.orv-badge').nth(1)).toHaveCSS('color', GREEN);
    expect(await storedFindings(devhost)).toEqual([
      {
        short_id: 'F-001',
        title: 'Deposits held for days',
        framework: 'GAGAS',
        status: 'Remediated',
        category: 'Cash Handling & Revenue',
        due_date: '2026-05-19T00:00:00.000Z',
        resolved_at: '2026-05-20T00:00:00.000Z',
        condition: 'Deposits held up to five days',
        consequence: null,
        action_plan: 'Daily deposits from June',
      },
    ]);

    await findings.edit('F-001', { category: '\u2014', due: '', elements: { Condition: '' } });
    await expect(card.locator('.finding-chip')).toHaveText(['GAGAS', 'Identified Mar 1, 2026']);
    await expect(due).toHaveCount(0);
    await expect(findings.elementLines('F-001')).toHaveText(['Management response: Daily deposits from June']);
    const [stored] = await storedFindings(devhost);
    expect(stored).toMatchObject({ category: null, due_date: null, condition: null, resolved_at: '2026-05-20T00:00:00.000Z' });

    // A due date that is no date is refused; the stored one stays.
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    await findings.editForm.getByLabel('Due (optional)').click();
    await shell.page.keyboard.type('13');
    await findings.editForm.getByRole('button', { name: 'Save changes' }).click();
    await expect(findings.editForm.getByRole('alert')).toHaveText('Enter a valid due date (or clear it).');
  });
});

test.describe('the audit year', () => {
  test('lists the year\u2019s engagements\u2019 findings; a year without engagements asks for one first', async ({ devhost, shell }) => {
    const { client, old } = await seedEngagements(devhost);
    await client.createFinding({ engagementId: old.id, title: 'Fuel cards shared', severity: 'Low', identifiedAt: day('2025-06-01') });
    await client.createFinding({ title: 'On no engagement', severity: 'Low', identifiedAt: day('2026-01-01') });
    const findings = new FindingsModel(shell);
    await findings.open();
    await expect(findings.cards).toHaveCount(0);
    await expect(findings.addButton).toBeEnabled();

    await shell.auditYear.selectOption('2025');
    await expect(findings.shortIds()).toHaveText(['F-001']);
    await expect(findings.card('F-001').locator('.orv-card-subtitle')).toHaveText('Fleet Fuel Cards');

    await shell.auditYear.selectOption('2024');
    await expect(findings.emptyText).toHaveText('Add an engagement for 2024 first \u2014 findings are raised on an engagement.');
    await expect(findings.addButton).toBeDisabled();
    await expect(findings.addButton).toHaveAttribute('title', 'Add a 2024 engagement first');
    await expect(findings.addButton).toHaveCSS('opacity', '0.5');
  });

  test('a finding on an engagement deleted meanwhile is refused as the data client says', async ({ devhost, shell }) => {
    const { client, advisory } = await seedEngagements(devhost);
    const findings = new FindingsModel(shell);
    await findings.open();
    await findings.addButton.click();
    await findings.fill(findings.addForm, { engagement: 'IT Advisory', title: 'Orphan' });
    await client.deleteEngagement(advisory.id);
    await findings.addForm.getByRole('button', { name: 'Save finding' }).click();
    await expect(findings.addForm.getByRole('alert')).toHaveText(/^Save failed: .*FOREIGN KEY constraint failed/);
    await expect(findings.addForm.getByLabel('Title')).toHaveValue('Orphan');
    expect(await storedFindings(devhost)).toEqual([]);
  });

  test('a failed delete is said on the page; a failed read until a good load', async ({ page, devhost, shell }) => {
    const { client, cash } = await seedEngagements(devhost);
    await client.createFinding({ engagementId: cash.id, title: 'Deposits late', severity: 'Low', identifiedAt: day('2026-02-01') });
    const findings = new FindingsModel(shell);
    await findings.open();
    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('DELETE FROM finding'), {
      error: 'database is locked',
    });
    await findings.delete('F-001');
    await expect(findings.pageError).toHaveText('Delete failed: database is locked');
    await expect(findings.card('F-001')).toBeVisible();
    await page.unrouteAll();

    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM finding\b/.test(query), {
      error: 'database is locked',
    });
    await shell.goTo('Home');
    await shell.goTo('Findings');
    await expect(findings.readFailure).toHaveText(
      'Couldn\u2019t read the findings data \u2014 your records are intact. Close and reopen the app; if this persists, check that ' +
        'no backup or antivirus tool is holding the database file.',
    );
    await expect(findings.cards).toHaveCount(0);
    await expect(findings.emptyText).toHaveCount(0);
    // With nothing read there is no engagement to raise a finding on.
    await expect(findings.addButton).toBeDisabled();
    await page.unrouteAll();
    await shell.goTo('Home');
    await shell.goTo('Findings');
    await expect(findings.readFailure).toHaveCount(0);
    await expect(findings.shortIds()).toHaveText(['F-001']);
  });
});

test.describe('a finding added', () => {
  test('is announced, and its card far down a long register is drawn, in view and focused', async ({ page, devhost, shell }) => {
    test.setTimeout(120_000);
    const { client, cash } = await seedEngagements(devhost);
    // More than the register draws at once: the new card lies past the drawn part.
    for (let number = 1; number <= 205; number += 1) {
      await client.createFinding({ engagementId: cash.id, title: `Exception ${number}`, severity: 'Low', identifiedAt: day('2026-03-01') });
    }
    const findings = new FindingsModel(shell);
    await findings.open();
    await findings.add({ title: 'Unreconciled deposits', elements: { Condition: 'Deposits not reconciled in March.' } });
    await expect(page.locator('.orv-announcer')).toHaveText('Finding F-206 added.');
    await expect(page.getByRole('status').filter({ hasText: 'Finding F-206 added.' })).toHaveAttribute('aria-live', 'polite');
    const card = findings.card('F-206');
    await expect(card).toBeFocused();
    await expect(card).toBeInViewport();
    await expect(card).toContainText('Unreconciled deposits');
    const violations: string[] = [];
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await expect(shell.root).toHaveAttribute('data-theme', scheme);
      violations.push(...(await axeViolations(page, `new card focused, ${scheme}`)));
    }
    expect(violations).toEqual([]);
  });
});
