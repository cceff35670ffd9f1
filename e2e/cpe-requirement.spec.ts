// A person's CPE requirement set on the staff page follows on every page that
// shows CPE standing: the staff card, the home dashboard and the packet.
import { axeViolations } from './axe';
import { mkdirSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { RunningDevhost } from '../ui/tests/devhost';
import { expect, test } from './fixtures';
import { day, hostClient, storedRows } from './host-records';
import { StaffModel } from './models/staff-model';

// Local noon: audit year 2026, with 2025 a finished year.
const TODAY = new Date('2026-05-20T12:00:00');
const SHOTS = process.env.CPE_REQUIREMENT_SHOTS;
const UNDER_MINIMUM = /finished a year under the 20-hour CPE minimum/;

/** Noor: 40 qualifying hours, all in 2026. Omar: nothing logged. Both read as behind on the full requirement. */
async function seed(devhost: RunningDevhost): Promise<void> {
  const client = hostClient(devhost);
  const noor = await client.createStaff({ displayName: 'Noor Hale', email: 'noor@calder.example', roles: ['Senior'] });
  await client.createStaff({ displayName: 'Omar Quist', email: 'omar@calder.example', roles: ['Staff'] });
  await client.createCpeEvent(noor.id, { eventDate: day('2026-03-02'), topic: 'Yellow Book 2024', hours: 12, category: 'Government' });
  await client.createCpeEvent(noor.id, { eventDate: day('2026-04-06'), topic: 'Data analytics', hours: 28, category: 'General' });
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test('a GAGAS work start and "Not subject" change the standing on the staff page, the home count and the packet', async ({
  page,
  devhost,
  shell,
}) => {
  await seed(devhost);
  await shell.open();
  const main = page.getByRole('main');
  await expect(main.getByRole('region', { name: 'Needs attention' }).getByText(UNDER_MINIMUM)).toContainText(
    '2 auditors finished a year under the 20-hour CPE minimum.',
  );

  const staff = new StaffModel(shell);
  await shell.goTo('Staff & CPE');
  await staff.loading.waitFor({ state: 'detached' });

  // Noor was first assigned in month 13 of the window: 40 hours are due, and met.
  await staff.card('Noor Hale').click();
  await staff.detailAction('Edit profile').click();
  await staff.staffForm.getByLabel('GAGAS work from (optional)').fill('01/01/2026');
  await staff.staffForm.getByRole('button', { name: 'Save changes' }).click();
  await staff.staffForm.waitFor({ state: 'detached' });
  await expect(staff.card('Noor Hale').locator('.staff-card-basis')).toHaveText('Full requirement · prorated to 12 of 24 months');
  await expect(staff.barValue('Noor Hale', 'Total CPE')).toHaveText('40.0 / 40 h');
  await expect(staff.barValue('Noor Hale', 'Government-specific')).toHaveText('12.0 / 12 h');
  await expect(staff.yearLine('Noor Hale')).toHaveText('Each year: 2025: 0.0 h (no minimum) · 2026: 40.0 h of 20 h minimum ✓');
  await expect(staff.detail.getByRole('region', { name: 'CPE requirement' })).toContainText(
    '2025–2026: Full requirement. Prorated to 12 of 24 months (GAGAS work from Jan 1, 2026): 80 h → 40 h, 24 h → 12 h; ' +
      'a month counts when, on its first day, the person does GAGAS work and is not exempt',
  );

  // Omar is not subject under the organisation's policy: no bars, never below target.
  await staff.card('Omar Quist').click();
  await staff.detailAction('Edit profile').click();
  await staff.staffForm.getByLabel('CPE requirement').selectOption('Not subject to GAGAS CPE');
  await staff.staffForm.getByRole('button', { name: 'Save changes' }).click();
  await staff.staffForm.waitFor({ state: 'detached' });
  await expect(staff.card('Omar Quist').locator('.staff-card-basis')).toHaveText('Not subject to GAGAS CPE');
  await expect(staff.card('Omar Quist').getByRole('progressbar', { name: /^(Total CPE|Government-specific)/ })).toHaveCount(0);
  expect(await storedRows(devhost, 'SELECT display_name, cpe_basis, gagas_from FROM staff ORDER BY display_name')).toEqual([
    { display_name: 'Noor Hale', cpe_basis: 'Full', gagas_from: '2026-01-01T00:00:00.000Z' },
    { display_name: 'Omar Quist', cpe_basis: 'NotSubject', gagas_from: null },
  ]);

  await shell.goTo('Home');
  await expect(main.getByRole('region', { name: 'Needs attention' })).toBeVisible();
  await expect(main.getByText(UNDER_MINIMUM)).toHaveCount(0);
  await expect(main.locator('.home-tile').filter({ hasText: 'active auditors' })).not.toContainText('under 20 h/yr');

  await shell.goTo('Peer Review Packet');
  const cpeSection = main.locator('#packet .packet-section').nth(2);
  const noorRow = cpeSection.getByRole('row').filter({ has: page.getByRole('cell', { name: 'Noor Hale', exact: true }) });
  await expect(noorRow.getByRole('cell')).toHaveText(['Noor Hale', 'Senior', '40 / 40 h', '12 / 12 h', '2025: 0 h (no minimum) · 2026: 40 h', 'On track']);
  await expect(cpeSection.getByText(/^CPE basis for Noor Hale: /)).toContainText(
    'Full requirement. Prorated to 12 of 24 months (GAGAS work from Jan 1, 2026): 80 h → 40 h, 24 h → 12 h',
  );
  const omarRow = cpeSection.getByRole('row').filter({ has: page.getByRole('cell', { name: 'Omar Quist', exact: true }) });
  await expect(omarRow.getByRole('cell').last()).toHaveText('Not subject');
  await expect(omarRow.getByRole('cell').last()).not.toHaveClass(/packet-warn/);
  await expect(cpeSection.getByText(/^CPE basis for Omar Quist: /)).toHaveText(
    'CPE basis for Omar Quist: Not subject to GAGAS CPE under the organization’s CPE policy; no hours are required.',
  );
});

test('by keyboard alone: a new hire from today, then an exemption with its reason', async ({ page, devhost, shell }) => {
  const staff = new StaffModel(shell);
  await staff.open();

  await staff.addButton.focus();
  await page.keyboard.press('Enter');
  await staff.staffForm.getByLabel('Name').focus();
  await page.keyboard.type('Quinn Ravel');
  await page.keyboard.press('Tab'); // Role
  await page.keyboard.press('Tab'); // Email
  await page.keyboard.type('quinn@calder.example');
  await page.keyboard.press('Tab');
  await expect(staff.staffForm.getByLabel('CPE requirement')).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(staff.staffForm.getByLabel('GAGAS work from (optional)')).toBeFocused();
  await expect(staff.staffForm.getByLabel('GAGAS work from (optional)')).toHaveValue('');
  // The hint under the fields is read with them.
  await expect(staff.staffForm.getByLabel('GAGAS work from (optional)')).toHaveAccessibleDescription(/^Empty: doing GAGAS work since before/);
  await expect(staff.staffForm.getByLabel('CPE requirement')).toHaveAccessibleDescription(/prorated by the whole months left/);
  await page.keyboard.press('Tab');
  await expect(staff.staffForm.getByRole('button', { name: 'New hire: from today' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(staff.staffForm.getByLabel('GAGAS work from (optional)')).toHaveValue('05/20/2026');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  await staff.staffForm.waitFor({ state: 'detached' });

  // June to December: 7 whole months of the window, so 80 h × 7/24 rounds up to 24.
  await expect(staff.card('Quinn Ravel').locator('.staff-card-basis')).toHaveText('Full requirement · prorated to 7 of 24 months');
  await expect(staff.barValue('Quinn Ravel', 'Total CPE')).toHaveText('0.0 / 24 h');
  await expect(staff.yearLine('Quinn Ravel')).toContainText('2025: 0.0 h (no minimum)');
  expect(await storedRows(devhost, 'SELECT gagas_from FROM staff')).toEqual([{ gagas_from: '2026-05-20T00:00:00.000Z' }]);

  const add = staff.detail.getByRole('button', { name: '+ Add exemption' });
  await add.focus();
  await page.keyboard.press('Enter');
  const form = page.getByRole('form', { name: 'New CPE exemption' });
  await form.getByLabel('From').focus();
  await expect(form.getByLabel('From')).toHaveAccessibleDescription(/^Each month whose first day falls in the period/);
  await page.keyboard.type('07/01/2026');
  await page.keyboard.press('Tab');
  await expect(form.getByLabel('To')).toBeFocused();
  await page.keyboard.type('08/31/2026');
  await page.keyboard.press('Tab');
  await expect(form.getByLabel('Reason')).toBeFocused();
  await page.keyboard.type('Military service');
  await page.keyboard.press('Enter');
  await form.waitFor({ state: 'detached' });

  const requirement = staff.detail.getByRole('region', { name: 'CPE requirement' });
  await expect(requirement.getByRole('list', { name: 'CPE exemptions' })).toHaveText(/Exempt Jul 1, 2026 to Aug 31, 2026 · Military service/);
  await expect(staff.card('Quinn Ravel').locator('.staff-card-basis')).toHaveText('Full requirement · prorated to 5 of 24 months');
  await expect(requirement).toContainText('exempt Jul 1, 2026 to Aug 31, 2026 (Military service)');

  // The exemption goes with its two-step remove.
  const remove = requirement.getByRole('button', { name: /Remove exemption Jul 1, 2026 to Aug 31, 2026/ });
  await remove.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await expect(requirement.getByRole('list', { name: 'CPE exemptions' })).toHaveCount(0);
  await expect(staff.card('Quinn Ravel').locator('.staff-card-basis')).toHaveText('Full requirement · prorated to 7 of 24 months');
});

for (const theme of ['light', 'dark'] as const) {
  test(`the staff page, home and packet with CPE settings meet WCAG 2.1 AA in the ${theme} theme`, async ({ page, devhost, shell }) => {
    await seed(devhost);
    const client = hostClient(devhost);
    const [noor, omar] = await client.listStaff();
    await client.updateStaff(noor!.id, { gagasFrom: day('2026-01-01') });
    await client.updateStaff(omar!.id, { cpeBasis: 'GovernmentOnly' });
    await client.createCpeExemption(omar!.id, { fromDate: day('2025-10-01'), toDate: day('2026-03-31'), reason: 'Military service' });
    await page.emulateMedia({ colorScheme: theme });
    const staff = new StaffModel(shell);
    await staff.open();
    const found: string[] = [];
    const shot = async (name: string) => {
      if (!SHOTS) return;
      mkdirSync(SHOTS, { recursive: true });
      await page.screenshot({ path: `${SHOTS}/${name}-${theme}.png`, fullPage: true });
    };

    await staff.card('Omar Quist').click();
    await expect(staff.detail.getByRole('list', { name: 'CPE exemptions' })).toBeVisible();
    found.push(...(await axeViolations(page, 'staff page')));
    await shot('staff');
    await staff.detailAction('Edit profile').click();
    found.push(...(await axeViolations(page, 'staff form')));
    await shot('staff-form');
    await staff.staffForm.getByRole('button', { name: 'Cancel' }).click();
    await staff.detail.getByRole('button', { name: '+ Add exemption' }).click();
    found.push(...(await axeViolations(page, 'exemption form')));
    await shot('exemption-form');

    await shell.goTo('Home');
    await expect(page.getByRole('main').getByRole('region', { name: 'Needs attention' })).toBeVisible();
    found.push(...(await axeViolations(page, 'home')));
    await shot('home');

    await shell.goTo('Peer Review Packet');
    await expect(page.getByText(/^CPE basis for Omar Quist: /)).toBeVisible();
    found.push(...(await axeViolations(page, 'packet')));
    await page.locator('#packet .packet-section').nth(2).screenshot({ path: SHOTS ? `${SHOTS}/packet-cpe-${theme}.png` : undefined });
    expect(found).toEqual([]);
  });
}
