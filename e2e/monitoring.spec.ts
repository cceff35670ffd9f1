import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { day, hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands } from './host-replies';

const RED = 'rgb(179, 53, 40)';
const AMBER_DEEP = 'rgb(141, 97, 0)';
const GREEN = 'rgb(25, 116, 70)';

/** The Monitoring page as a user meets it. */
class MonitoringModel {
  readonly main: Locator;
  readonly reviews: Locator;
  readonly inspections: Locator;
  readonly duePanel: Locator;
  constructor(readonly page: Page) {
    this.main = page.getByRole('main');
    this.reviews = this.main.getByRole('region', { name: 'External peer review' });
    this.inspections = this.main.getByRole('region', { name: 'Internal QC inspections' });
    this.duePanel = this.reviews.locator('.monitoring-due');
  }
  form(name: string): Locator {
    return this.main.getByRole('form', { name });
  }
  reviewCard(org: string): Locator {
    return this.reviews.getByRole('region', { name: org, exact: true });
  }
  inspectionCard(title: string): Locator {
    return this.inspections.getByRole('region', { name: `${title} inspection` });
  }
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

async function openMonitoring(page: Page, shell: { open(): Promise<void>; goTo(label: string): Promise<void> }) {
  await shell.open();
  await shell.goTo('Monitoring');
  const monitoring = new MonitoringModel(page);
  await monitoring.reviews.waitFor();
  return monitoring;
}

test.describe('peer reviews', () => {
  test('the triennial clock starts with the first review and follows the latest date', async ({ page, devhost, shell }) => {
    const monitoring = await openMonitoring(page, shell);
    await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Monitoring');
    await expect(monitoring.duePanel.locator('.orv-badge')).toHaveText('No review on file');
    await expect(monitoring.duePanel.locator('.orv-badge')).toHaveCSS('color', RED);
    await expect(monitoring.duePanel).toContainText('No peer review recorded yet \u2014 record the most recent one so the triennial clock can start.');
    await expect(monitoring.reviews.getByText('No peer reviews on file yet.')).toBeVisible();

    await monitoring.reviews.getByRole('button', { name: '+ Record a peer review' }).click();
    const form = monitoring.form('Record a peer review');
    await expect(form.getByLabel('Review date')).toHaveValue('05/20/2026');
    await form.getByRole('button', { name: 'Save review' }).click();
    await expect(form.getByRole('alert')).toHaveText('Name the organization that performed the review.');
    await form.getByLabel('Reviewing organization').fill('  ALGA Peer Review Program ');
    await form.getByLabel('Review date').fill('2023-06-01');
    await form.getByLabel('Rating').selectOption({ label: 'Pass with deficiencies' });
    await form.getByRole('textbox', { name: 'Scope (optional)' }).fill('Audits issued 2020\u20132022');
    await form.getByLabel('Report link (optional)').fill('https://example.gov/peer-review.pdf');
    await form.getByRole('button', { name: 'Save review' }).click();
    await expect(form).toHaveCount(0);

    const card = monitoring.reviewCard('ALGA Peer Review Program');
    await expect(card.locator('.orv-badge')).toHaveText('Pass with deficiencies');
    await expect(card.locator('.orv-badge')).toHaveCSS('color', AMBER_DEEP);
    await expect(card.getByText('Reviewed Jun 1, 2023')).toBeVisible();
    await expect(card.getByRole('link', { name: 'Published report ↗' })).toHaveAttribute('href', 'https://example.gov/peer-review.pdf');
    await expect(monitoring.duePanel).toContainText('Next external peer review due Jun 1, 2026 (in 12 days).');
    await expect(monitoring.duePanel.locator('.orv-badge')).toHaveText('Due soon');

    // An older review recorded later does not move the clock.
    const client = hostClient(devhost);
    await client.createPeerReview({ reviewingOrg: 'State Auditor', reviewDate: day('2020-05-01'), rating: 'Pass', reportUrl: 'javascript:alert(1)' });
    await shell.goTo('Home');
    await shell.goTo('Monitoring');
    await expect(monitoring.duePanel).toContainText('Next external peer review due Jun 1, 2026 (in 12 days).');
    // A stored address that is not a web address is never a link.
    await expect(monitoring.reviewCard('State Auditor').getByRole('link')).toHaveCount(0);

    // Clearing the scope stores nothing, not the old text.
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    const edit = monitoring.form('Edit peer review');
    await edit.getByRole('textbox', { name: 'Scope (optional)' }).fill('');
    await edit.getByRole('button', { name: 'Save changes' }).click();
    await expect(edit).toHaveCount(0);
    expect(await storedRows(devhost, "SELECT scope FROM peer_review WHERE reviewing_org = 'ALGA Peer Review Program'")).toEqual([{ scope: null }]);

    await card.getByRole('button', { name: 'Delete', exact: true }).click();
    await card.getByRole('button', { name: 'Confirm?' }).click();
    await expect(card).toHaveCount(0);
    await expect(monitoring.duePanel.locator('.orv-badge')).toHaveText('Overdue');
    await expect(monitoring.duePanel).toContainText('Next external peer review due May 1, 2023 (1115 days overdue).');
  });
});

test.describe('inspections', () => {
  test('no engagement: the record button waits for one', async ({ page, shell }) => {
    const monitoring = await openMonitoring(page, shell);
    const record = monitoring.inspections.getByRole('button', { name: '+ Record an inspection' });
    await expect(record).toBeDisabled();
    await expect(record).toHaveCSS('opacity', '0.5');
    await expect(record).toHaveAttribute('title', 'Add an engagement first \u2014 an inspection reviews a completed engagement.');
    await expect(monitoring.inspections.getByText('Add an engagement first \u2014 inspections review completed engagements.')).toBeVisible();
  });

  test('recorded with concerns, closed, filtered, reopened and deleted', async ({ page, devhost, shell }) => {
    const client = hostClient(devhost);
    await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2025, status: 'Closed' });
    const monitoring = await openMonitoring(page, shell);
    await monitoring.inspections.getByRole('button', { name: '+ Record an inspection' }).click();
    const form = monitoring.form('Record an inspection');
    await form.getByRole('button', { name: 'Record inspection' }).click();
    await expect(form.getByRole('alert')).toHaveText('Name the inspector.');
    await form.getByLabel('Inspector').fill('Pat Quality');
    await form.getByRole('textbox', { name: 'Findings (optional)' }).fill('Two workpapers unsigned.');
    const area = (label: string) => form.getByRole('combobox', { name: label, exact: true });
    await area('Planning and risk assessment adequate and documented').selectOption('Concern');
    await form.getByLabel('Note on Planning and risk assessment adequate and documented').fill('Not updated');
    await area('Findings supported by sufficient, appropriate evidence').selectOption('Concern');
    await area('Report accurate, complete, and compliant with GAGAS').selectOption('Concern');
    await area('Engagement quality review performed where required by policy').selectOption({ label: 'N/A' });
    await form.getByRole('button', { name: 'Record inspection' }).click();
    await expect(form).toHaveCount(0);

    const card = monitoring.inspectionCard('Cash Handling');
    await expect(card.getByText('Inspected May 20, 2026 \u00b7 Pat Quality')).toBeVisible();
    await expect(card.locator('.orv-badge')).toHaveText('Open');
    await expect(card.locator('.monitoring-qc > p')).toHaveText('QC review: 6 satisfactory \u00b7 3 concern \u00b7 1 n/a');
    await expect(card.locator('.monitoring-concerns li')).toHaveText([
      'Planning and risk assessment adequate and documented \u2014 Not updated',
      'Findings supported by sufficient, appropriate evidence',
      'Report accurate, complete, and compliant with GAGAS',
    ]);
    await expect(card.locator('.monitoring-concerns')).toHaveCSS('color', AMBER_DEEP);

    await card.getByRole('button', { name: 'Close', exact: true }).click();
    await expect(card.locator('.orv-badge')).toHaveText('Closed');
    await expect(card.locator('.orv-badge')).toHaveCSS('color', GREEN);
    await expect(card.getByText('Inspected May 20, 2026 \u00b7 Pat Quality \u00b7 closed May 20, 2026')).toBeVisible();
    await monitoring.inspections.getByRole('button', { name: 'Open', exact: true }).click();
    await expect(monitoring.inspections.getByText('No inspections recorded for this filter.')).toBeVisible();
    await monitoring.inspections.getByRole('button', { name: 'Closed', exact: true }).click();
    await card.getByRole('button', { name: 'Reopen' }).click();
    await expect(card).toHaveCount(0);
    await monitoring.inspections.getByRole('button', { name: 'All', exact: true }).click();
    await expect(card.locator('.orv-badge')).toHaveText('Open');
    expect(await storedRows(devhost, 'SELECT status, closed_at FROM qc_inspection')).toEqual([{ status: 'Open', closed_at: null }]);

    // The engagement cannot change in an edit; the checklist comes back as stored.
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    const edit = monitoring.form('Edit inspection');
    await expect(edit.getByRole('combobox', { name: 'Engagement', exact: true })).toBeDisabled();
    await expect(edit.getByLabel('Note on Planning and risk assessment adequate and documented')).toHaveValue('Not updated');
    await edit.getByRole('button', { name: 'Cancel' }).click();

    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('DELETE FROM qc_inspection'), {
      error: 'database is locked',
    });
    await card.getByRole('button', { name: 'Delete', exact: true }).click();
    await card.getByRole('button', { name: 'Confirm?' }).click();
    await expect(monitoring.main.locator('.monitoring-page > [role="alert"]')).toHaveText('Delete failed: database is locked');
    await expect(card).toBeVisible();
  });

  test('a checklist note over the limit is refused in the words of the form', async ({ page, devhost, shell }) => {
    const client = hostClient(devhost);
    await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2025, status: 'Closed' });
    const monitoring = await openMonitoring(page, shell);
    await monitoring.inspections.getByRole('button', { name: '+ Record an inspection' }).click();
    const form = monitoring.form('Record an inspection');
    await form.getByLabel('Inspector').fill('Pat Quality');
    const label = 'Findings supported by sufficient, appropriate evidence';
    await form.getByRole('combobox', { name: label, exact: true }).selectOption('Concern');
    await form.getByLabel(`Note on ${label}`).fill('x'.repeat(10_001));
    await form.getByRole('button', { name: 'Record inspection' }).click();
    await expect(form.getByRole('alert')).toHaveText(
      `Save failed: The note on the checklist area \u201c${label}\u201d can hold at most 10,000 characters.`,
    );
    expect(await storedRows(devhost, 'SELECT id FROM qc_inspection')).toEqual([]);
  });

  test('a failed read says so and shows empty sections', async ({ page, shell }) => {
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM qc_inspection\b/.test(query), {
      error: 'database is locked',
    });
    const monitoring = await openMonitoring(page, shell);
    await expect(monitoring.main.getByText(/^Couldn't read the monitoring records/)).toHaveText(
      "Couldn't read the monitoring records \u2014 your data is intact. Close and reopen the app; if this persists, check that no backup or antivirus tool is holding the database file.",
    );
    await expect(monitoring.duePanel.locator('.orv-badge')).toHaveText('No review on file');
  });
});
