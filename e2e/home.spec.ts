import type { Page } from '@playwright/test';
import { expect, storeSetting, test } from './fixtures';
import { day, hostClient } from './host-records';

const RED = 'rgb(179, 53, 40)';
const AMBER_DEEP = 'rgb(141, 97, 0)';
const GREEN = 'rgb(25, 116, 70)';
const VERSION_FILE = 'https://brellwick.com/tessary/version.json';

/** Stands in for the maker's version file; counts the requests. */
async function versionFile(page: Page, body: () => unknown): Promise<{ requests: () => number }> {
  let requests = 0;
  await page.route(VERSION_FILE, (route) => {
    requests += 1;
    return route.fulfill({ contentType: 'application/json', body: JSON.stringify(body()) });
  });
  return { requests: () => requests };
}

async function openHome(page: Page, shell: { open(): Promise<void> }) {
  await shell.open();
  const main = page.getByRole('main');
  await main.getByRole('region', { name: 'Needs attention' }).waitFor();
  return {
    main,
    attention: main.getByRole('region', { name: 'Needs attention' }),
    tile: (label: string) => main.locator('.home-tile').filter({ has: page.locator('.home-tile-caption', { hasText: label }) }),
    notice: main.getByRole('region', { name: 'Notice' }),
    checklist: main.getByRole('region', { name: 'New shop? The five-minute setup' }),
  };
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('a new shop', () => {
  test('names the organisation prompt, shows the checklist until dismissed for good', async ({ page, devhost, shell }) => {
    const home = await openHome(page, shell);
    await expect(shell.pageHeading).toHaveText('Your audit organization');
    await expect(home.main.getByText(/^FY2026 at a glance/)).toHaveText(
      'FY2026 at a glance \u2014 every number opens its screen. Name your organization in Settings \u2014 it prints on everything a reviewer sees.',
    );
    await expect(home.checklist.getByRole('listitem')).toHaveText([
      'Settings \u2014 name your organization and audit organization head (they print on everything a reviewer sees).',
      "Engagements \u2014 add the audits you're performing this year.",
      'Independence \u2014 assess the seven GAGAS threats on each engagement before fieldwork.',
      'Risk Assessment \u2014 load the 30-objective GAGAS starter pack, then tailor it.',
      'Staff & CPE \u2014 add your team and start logging hours toward the 80/24 requirement.',
    ]);
    await home.checklist.getByRole('button', { name: 'Risk Assessment' }).click();
    await expect(shell.currentEntry).toHaveText('Risk Assessment');
    await shell.goTo('Home');
    await home.checklist.getByRole('button', { name: "Don't show this again" }).click();
    await expect(home.checklist).toHaveCount(0);
    await page.reload();
    await home.attention.waitFor();
    await expect(home.checklist).toHaveCount(0);
    expect(await page.evaluate(() => localStorage.getItem('bw_setup_checklist_dismissed'))).toBe('1');

    // The name replaces the prompt.
    await storeSetting(devhost, 'organizationName', 'Riverside County Auditor');
    await shell.goTo('Settings');
    await shell.goTo('Home');
    await expect(shell.pageHeading).toHaveText('Riverside County Auditor');
    await expect(home.main.getByText(/^FY2026 at a glance/)).toHaveText('FY2026 at a glance \u2014 every number opens its screen.');
  });

  test('one engagement in any year hides the checklist', async ({ page, devhost, shell }) => {
    await hostClient(devhost).createEngagement({ title: 'Old', category: 'PerformanceAudit', year: 2019 });
    const home = await openHome(page, shell);
    await expect(home.checklist).toHaveCount(0);
  });
});

test.describe('needs attention and tiles', () => {
  test('each item in its colour opens its page; all clear when nothing is due', async ({ page, devhost, shell }) => {
    const client = hostClient(devhost);
    const cash = await client.createEngagement({ title: 'Cash', category: 'FinancialAudit', status: 'Active', year: 2026 });
    const assessment = await client.createIndependenceAssessment(cash.id);
    await client.updateIndependence(assessment.id, { determination: 'NotIndependent' });
    await client.createFinding({ engagementId: cash.id, title: 'Late deposits', severity: 'High', identifiedAt: day('2026-01-05'), dueDate: day('2026-02-01') });
    await client.createFinding({ engagementId: cash.id, title: 'Also late', severity: 'Low', identifiedAt: day('2026-01-05'), dueDate: day('2026-02-01') });
    await client.createPeerReview({ reviewingOrg: 'ALGA', reviewDate: day('2022-09-01'), rating: 'Pass' });
    const home = await openHome(page, shell);

    const items = home.attention.getByRole('button');
    await expect(items.nth(0)).toHaveText('\u2022 1 engagement is marked Not independent \u2014 reassign or decline (GAGAS Ch. 3).');
    await expect(items.nth(0)).toHaveCSS('color', RED);
    await expect(items.nth(1)).toHaveText('\u2022 2 findings are past due.');
    await expect(items.nth(2)).toHaveText('\u2022 External peer review is past the triennial deadline.');
    await expect(items.nth(3)).toHaveText('\u2022 1 GAGAS engagement still needs an independence assessment.');
    await expect(items.nth(3)).toHaveCSS('color', AMBER_DEEP);

    const cases = [
      [0, 'Independence & Objectivity'],
      [1, 'Findings'],
      [2, 'Monitoring'],
      [3, 'Independence & Objectivity'],
    ] as const;
    for (const [index, opens] of cases) {
      await items.nth(index).click();
      await expect(shell.currentEntry).toHaveText(opens);
      await shell.goTo('Home');
      await home.attention.waitFor();
    }
    await expect(home.tile('Findings').locator('.home-tile-value')).toHaveText('2');
    await expect(home.tile('Findings').locator('.home-tile-flag')).toHaveText('2 overdue');
    await expect(home.tile('Findings').locator('.home-tile-flag')).toHaveCSS('color', RED);
    await expect(home.tile('Monitoring').locator('.home-tile-value')).toHaveText('Overdue');
    await home.tile('Staff & CPE').click();
    await expect(shell.currentEntry).toHaveText('Staff & CPE');

    // A year with nothing due.
    await shell.goTo('Home');
    await shell.auditYear.selectOption('2024');
    await expect(home.attention.getByRole('button')).toHaveText([
      '\u2022 External peer review is past the triennial deadline.',
      '\u2022 The quality-management register is empty \u2014 load the GAGAS starter pack.',
      '\u2022 No written QM policies on file \u2014 load the policy starter pack.',
    ]);
    await expect(home.tile('Engagements').locator('.home-tile-open')).toHaveText('Open \u2192');
  });

  test('all clear', async ({ page, devhost, shell }) => {
    const client = hostClient(devhost);
    await client.createPeerReview({ reviewingOrg: 'ALGA', reviewDate: day('2025-09-01'), rating: 'Pass' });
    await client.createQualityObjective({ component: 'Resources', text: 'Staff are competent.' } as never);
    await client.createQmPolicy({ component: 'Resources', title: 'CPE policy', body: 'Each auditor earns 80 hours.' } as never);
    const home = await openHome(page, shell);
    await expect(home.attention.getByText(/^All clear/)).toHaveText('All clear \u2014 nothing needs attention for FY2026.');
    await expect(home.attention.getByText(/^All clear/)).toHaveCSS('color', GREEN);
  });
});

test.describe('notices', () => {
  test('the update check runs only when opted in; a skipped version stays hidden until a later one', async ({ page, devhost, shell }) => {
    let latest = '9.9.9';
    const file = await versionFile(page, () => ({ latest, url: 'https://brellwick.com/tessary/whats-new' }));
    const home = await openHome(page, shell);
    await expect(home.notice).toHaveCount(0);
    expect(file.requests()).toBe(0);

    await storeSetting(devhost, 'updateCheckOptIn', 'true');
    await page.reload();
    await expect(home.notice.getByText('Update available: v9.9.9')).toBeVisible();
    await expect(home.notice).toContainText("You're on v1.8.0. Standards move every year");
    await home.notice.getByRole('button', { name: "See what's new" }).click();
    await expect.poll(async () => (await devhost.opened()).opened).toEqual(['https://brellwick.com/tessary/whats-new']);
    await home.notice.getByRole('button', { name: 'Skip this version' }).click();
    await expect(home.notice).toHaveCount(0);
    await page.reload();
    await home.attention.waitFor();
    await expect.poll(() => file.requests()).toBeGreaterThanOrEqual(2);
    await expect(home.notice).toHaveCount(0);

    latest = '9.9.10';
    await page.reload();
    await expect(home.notice.getByText('Update available: v9.9.10')).toBeVisible();
  });

  test('the evaluation season runs to 15 December and can be put off for the year', async ({ page, shell }) => {
    await page.clock.setFixedTime(new Date('2026-12-15T12:00:00'));
    const home = await openHome(page, shell);
    await expect(home.notice.getByText('Evaluation season')).toBeVisible();
    await expect(home.notice).toContainText("Before you sign the FY2026 QM evaluation, make sure you're on the current release");
    await home.notice.getByRole('button', { name: "Don't remind me again this year" }).click();
    await expect(home.notice).toHaveCount(0);
    expect(await page.evaluate(() => localStorage.getItem('bw_oct_nudge_dismissed_year'))).toBe('2026');

    await page.evaluate(() => localStorage.removeItem('bw_oct_nudge_dismissed_year'));
    await page.clock.setFixedTime(new Date('2026-12-16T09:00:00'));
    await page.reload();
    await home.attention.waitFor();
    await expect(home.notice).toHaveCount(0);
  });
});
