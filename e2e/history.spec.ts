// The change history as a user meets it: a record's History link, the recent
// changes on Settings with their export, a change from the sqlite3 shell, a
// signed evaluation changed afterwards, and the due dates saved for a calendar.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { axeViolations } from './axe';
import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { FindingsModel } from './models/findings-model';
import { attachStored, changeStoredRows, day, hostClient } from './host-records';
import type { RunningDevhost } from '../ui/tests/devhost';
import { EVERY_PAGE, seedSmallShop } from './small-shop';

// Written out here rather than imported, so a changed colour in the app shows up.
const RED = { light: 'rgb(179, 53, 40)', dark: 'rgb(228, 112, 101)' } as const;
const SHOTS = process.env.TESSARY_SHOTS;

async function shot(page: Page, target: Locator, name: string): Promise<void> {
  if (SHOTS) await target.screenshot({ path: join(SHOTS, `${name}.png`) });
}

async function seedSignedEvaluation(devhost: RunningDevhost) {
  const client = hostClient(devhost);
  const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
  const deficiency = await client.createQualityDeficiency({
    evaluationId: evaluation.id,
    component: 'MonitoringRemediation',
    severity: 'Deficiency',
    description: 'Inspections of completed engagements ran late',
  });
  await client.signQualityEvaluation(evaluation.id, {
    conclusion: 'AchievesExceptFor',
    conclusionBasis: 'One deficiency in monitoring.',
    signedByName: 'Dana Whitcombe',
    signedByTitle: 'County Auditor',
  });
  return { evaluation, deficiency };
}

for (const theme of ['light', 'dark'] as const) {
  test.describe(`in the ${theme} theme`, () => {
    test.beforeEach(async ({ page }) => {
      await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
      await page.emulateMedia({ colorScheme: theme });
    });

    test('a finding’s history shows a due date moved in the app and a title changed in the sqlite3 shell', async ({ page, devhost, shell }) => {
      const client = hostClient(devhost);
      const cash = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
      await client.createFinding({ engagementId: cash.id, title: 'Unreconciled deposits', severity: 'High', identifiedAt: day('2026-02-10'), dueDate: day('2026-03-01') });

      const findings = new FindingsModel(shell);
      await findings.open();
      const card = findings.card('F-001');
      await card.getByRole('button', { name: 'Edit' }).click();
      await findings.fill(findings.editForm, { due: '2026-06-30' });
      await findings.editForm.getByRole('button', { name: /^Save/ }).click();
      await findings.editForm.waitFor({ state: 'detached' });

      // Another program on the same file: the triggers record it all the same.
      execFileSync('sqlite3', [join(devhost.dataDir, 'tarnwick.db'), "UPDATE finding SET title = 'Deposits not reconciled' WHERE short_id = 'F-001'"]);
      await shell.goTo('Settings');
      await shell.goTo('Findings');

      const link = findings.card('F-001').getByRole('button', { name: 'History of F-001 Deposits not reconciled' });
      // By keyboard alone: the link takes the focus and Enter opens the history.
      await link.focus();
      await page.keyboard.press('Enter');
      await expect(link).toHaveAttribute('aria-expanded', 'true');
      const history = findings.card('F-001').getByRole('region', { name: 'History' });
      const entries = history.locator('.orv-history-entry');
      await expect(entries).toHaveCount(3);
      await expect(entries.nth(0)).toContainText('Finding changed');
      await expect(entries.nth(0)).toContainText('Title changed from Unreconciled deposits to Deposits not reconciled');
      await expect(entries.nth(1)).toContainText('Due date changed from Mar 1, 2026 to Jun 30, 2026');
      await expect(entries.nth(2)).toContainText('Finding created');
      await expect(history.getByText('Changed after signing')).toHaveCount(0);
      expect(await axeViolations(page, 'history')).toEqual([]);
      await shot(page, findings.card('F-001'), `finding-history-${theme}`);

      await page.keyboard.press('Enter');
      await expect(history).toHaveCount(0);
      await expect(link).toHaveText('History');
    });

    test('a signed evaluation changed afterwards is marked in red in its history and in the recent changes', async ({ page, devhost, shell }) => {
      const { evaluation, deficiency } = await seedSignedEvaluation(devhost);
      await hostClient(devhost).createStaff({ displayName: 'Priya Natarajan', email: 'priya@calder.example', roles: ['Staff'] });
      // Files name their record in the recent changes, even one deleted since.
      await attachStored(devhost, 'quality_evaluation', evaluation.id, 'qc-report-signed.pdf', Buffer.from('signed report'));
      const finding = await hostClient(devhost).createFinding({ title: 'Overtime approvals', severity: 'Medium', identifiedAt: day('2026-03-02') });
      await attachStored(devhost, 'finding', finding.id, 'qc-first.pdf', Buffer.from('first reply'));
      await hostClient(devhost).deleteFinding(finding.id);
      // A change behind the application's back, as a tool other than the app would make it.
      await changeStoredRows(devhost, "UPDATE quality_deficiency SET description = 'Inspections ran a little late' WHERE id = $1", [deficiency.id]);

      await shell.open();
      await shell.goTo('Annual Evaluation');
      await page.getByRole('main').getByRole('button', { name: /^FY2026 Signed/ }).click();
      const row = page.getByRole('region', { name: 'Remediation tracking', exact: true }).locator('.eval-tracking-row');
      await row.getByRole('button', { name: /^History of / }).click();
      const flagged = row.locator('.orv-history-after-signing');
      await expect(flagged).toHaveCount(1);
      await expect(flagged).toContainText('Changed after signing');
      await expect(flagged).toContainText('Description changed from Inspections of completed engagements ran late to Inspections ran a little late');
      await expect(flagged).toHaveCSS('color', RED[theme]);
      // The signing and the deficiency's creation before it are not marked.
      await expect(row.locator('.orv-history-entry:not(.orv-history-after-signing)')).toHaveCount(1);
      expect(await axeViolations(page, 'history')).toEqual([]);
      await shot(page, row, `evaluation-history-${theme}`);

      await shell.goTo('Settings');
      const card = page.getByRole('region', { name: 'Change history' });
      await expect(card.locator('.settings-history-size')).toHaveText(/^\d+ changes recorded, about \d+ KB\.$/);
      await card.getByRole('button', { name: 'Show recent changes' }).click();
      const recent = card.getByRole('region', { name: 'Recent changes' });
      const items = recent.locator('.orv-history-list > .orv-history-entry');
      await expect(items.first()).toContainText('Deficiency changed: Inspections ran a little late');
      await expect(items.first()).toContainText('Changed after signing');
      await expect(items.first()).toHaveCSS('color', RED[theme]);
      await expect(recent).toContainText('Staff member created: Priya Natarajan');
      await expect(recent).toContainText('File attached to annual evaluation FY2026: qc-report-signed.pdf');
      await expect(recent).toContainText(`File attached to finding ${finding.shortId} Overtime approvals (since deleted): qc-first.pdf`);
      await expect(recent).toContainText(`File removed from finding ${finding.shortId} Overtime approvals (since deleted): qc-first.pdf`);
      expect(await axeViolations(page, 'history')).toEqual([]);
      await shot(page, card, `recent-changes-${theme}`);

      // By page: only the evaluation's records.
      await recent.getByLabel('Page').selectOption({ label: 'Annual Evaluation' });
      await expect(recent).not.toContainText('Priya Natarajan');
      await expect(items.first()).toContainText('Deficiency changed');
      const count = await items.count();
      expect(await recent.locator('.orv-history-record').allTextContents()).not.toContain('Priya Natarajan');
      const download = page.waitForEvent('download');
      await recent.getByRole('button', { name: 'Export CSV' }).click();
      const file = await download;
      expect(file.suggestedFilename()).toBe('brellwick-changes-2026-05-20.csv');
      const text = readFileSync((await file.path())!, 'utf8');
      const lines = text.replace(/^\uFEFF/, '').split('\r\n');
      expect(lines[0]).toBe('Changed (UTC),Page,Record,Record id,What happened,Details,Changed after signing');
      expect(lines).toHaveLength(count + 1);
      expect(lines[1]).toContain('Annual Evaluation,Inspections ran a little late,');
      expect(lines[1]).toMatch(/,Yes$/);
      await expect(recent.getByRole('status')).toHaveText(`Exported ${count} change rows to your Downloads.`);
    });
  });
}

test('the recent changes are reached and filtered by keyboard alone', async ({ page, devhost, shell }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await seedSignedEvaluation(devhost);
  await hostClient(devhost).createStaff({ displayName: 'Priya Natarajan', email: 'priya@calder.example', roles: ['Staff'] });
  await shell.open();
  await shell.goTo('Settings');
  const card = page.getByRole('region', { name: 'Change history' });
  const show = card.getByRole('button', { name: 'Show recent changes' });
  await show.focus();
  await page.keyboard.press('Enter');
  const filter = card.getByLabel('Page');
  await page.keyboard.press('Tab');
  await expect(filter).toBeFocused();
  // Down from "All pages" to the first page of the list.
  await page.keyboard.press('ArrowDown');
  await expect(filter).toHaveValue('engagements');
  await expect(card.getByText('No changes recorded yet.')).toBeVisible();
  for (let step = 0; step < 9; step += 1) await page.keyboard.press('ArrowDown');
  await expect(filter).toHaveValue('evaluation');
  await expect(card.locator('.orv-history-list > .orv-history-entry').first()).toContainText('Annual evaluation changed');
});

test('Add to calendar saves the year’s due dates as a calendar file', async ({ page, devhost, shell }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  const client = hostClient(devhost);
  const cash = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  await client.createFinding({ engagementId: cash.id, title: 'Unreconciled deposits, branch 4', severity: 'High', identifiedAt: day('2026-02-10'), dueDate: day('2026-06-30') });
  await client.createStaff({ displayName: 'Priya Natarajan', email: 'priya@calder.example', roles: ['Staff'] });
  await shell.open();

  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Add to calendar' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('brellwick-due-dates-FY2026.ics');
  const text = readFileSync((await file.path())!, 'utf8');
  expect(text.startsWith('BEGIN:VCALENDAR\r\n')).toBe(true);
  const summaries = [...text.matchAll(/^SUMMARY:(.*)$/gm)].map((match) => match[1]!.trimEnd());
  expect(summaries).toEqual([
    'Finding F-001 due: Unreconciled deposits\\, branch 4',
    'CPE period 2025–2026 ends: Priya Natarajan',
    'Independence affirmation to collect: Priya Natarajan',
  ]);
  await expect(page.getByRole('status').filter({ hasText: 'Saved 3 FY2026 dates' })).toBeVisible();
});

// Every page with its histories open, in both themes: axe finds nothing.
for (const theme of ['light', 'dark'] as const) {
  test(`every page with its histories open meets WCAG 2.1 AA in the ${theme} theme`, async ({ page, devhost, shell }) => {
    test.setTimeout(120_000);
    await seedSmallShop(devhost);
    await seedSignedEvaluation(devhost);
    const client = hostClient(devhost);
    await client.createQmPolicy({ component: 'Resources', title: 'Hiring', body: 'We hire.' });
    await client.createCommitteeMember({ name: 'Dana Kell', role: 'Chair' });
    await client.createPeerReview({ reviewingOrg: 'State board', reviewDate: day('2024-09-15'), rating: 'Pass' });
    await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
    await page.emulateMedia({ colorScheme: theme });
    await shell.open();
    const found: string[] = [];
    let opened = 0;
    for (const label of EVERY_PAGE) {
      await shell.goTo(label);
      await expect(page.getByText('Loading…', { exact: true })).toHaveCount(0);
      if (label === 'Annual Evaluation') await page.getByRole('main').getByRole('button', { name: /^FY2026 Signed/ }).click();
      const links = page.getByRole('main').getByRole('button', { name: /^History of /, expanded: false });
      for (let count = await links.count(); count > 0; count -= 1) {
        await links.first().click();
        opened += 1;
      }
      await expect(page.getByText('Reading the history…')).toHaveCount(0);
      found.push(...(await axeViolations(page, label)));
    }
    expect(found).toEqual([]);
    expect(opened).toBeGreaterThanOrEqual(8);
  });
}
