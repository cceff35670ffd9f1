// A person who left, and one whose GAGAS work starts after the window: their
// figures on the staff card and in the packet come from the same rule, and a
// requirement of no hours says why instead of drawing full green bars.
import type { RunningDevhost } from '../ui/tests/devhost';
import { expect, test } from './fixtures';
import { day, hostClient, storedRows } from './host-records';
import { StaffModel } from './models/staff-model';

// Local noon in December: 2026 is the audit year and still the current one.
const TODAY = new Date('2026-12-18T12:00:00');
const SHOTS = process.env.SEPARATED_CPE_SHOTS;

/** Lee left on June 30 with 40 h logged; Mia does GAGAS work from March 2027; Ann is with the firm throughout. */
async function seed(devhost: RunningDevhost): Promise<void> {
  const client = hostClient(devhost);
  const ann = await client.createStaff({ displayName: 'Ann Auditor', email: 'ann@calder.example', roles: ['Senior'] });
  const lee = await client.createStaff({ displayName: 'Lee Parting', email: 'lee@calder.example', roles: ['Staff'] });
  await client.createStaff({ displayName: 'Mia Later', email: 'mia@calder.example', roles: ['Staff'], gagasFrom: day('2027-03-01') });
  await client.updateStaff(lee.id, { separationDate: day('2026-06-30') });
  await client.createCpeEvent(lee.id, { eventDate: day('2025-03-01'), topic: 'Yellow Book', hours: 24, category: 'Government' });
  await client.createCpeEvent(lee.id, { eventDate: day('2025-05-01'), topic: 'Sampling', hours: 6, category: 'General' });
  await client.createCpeEvent(lee.id, { eventDate: day('2026-02-01'), topic: 'Fraud', hours: 10, category: 'Government' });
  await client.createCpeEvent(ann.id, { eventDate: day('2025-03-01'), topic: 'Yellow Book', hours: 24, category: 'Government' });
  await client.createCpeEvent(ann.id, { eventDate: day('2026-03-01'), topic: 'Data analytics', hours: 30, category: 'General' });
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test('a separated person owes CPE up to the month they left, on the staff page and in the packet', async ({ page, devhost, shell }) => {
  await seed(devhost);
  const staff = new StaffModel(shell);
  await staff.open();

  // 18 of 24 months: 60 h and 18 h; 2026 ended for Lee at separation, short, not in progress.
  await expect(staff.card('Lee Parting').locator('.staff-card-basis')).toHaveText('Full requirement · prorated to 18 of 24 months');
  await expect(staff.barValue('Lee Parting', 'Total CPE')).toHaveText('40.0 / 60 h');
  await expect(staff.barValue('Lee Parting', 'Government-specific')).toHaveText('34.0 / 18 h');
  await expect(staff.yearLine('Lee Parting')).toHaveText('≥20 h each year: 2025: 30.0 h ✓ · 2026: 10.0 h — below 20');
  // Ann, still here, is in progress for the current year as before.
  await expect(staff.yearLine('Ann Auditor')).toHaveText('≥20 h each year: 2025: 24.0 h ✓ · 2026: 30.0 h ✓');

  await staff.card('Lee Parting').click();
  const requirement = staff.detail.getByRole('region', { name: 'CPE requirement' });
  await expect(requirement).toContainText('GAGAS work from before the window · separated on Jun 30, 2026');
  await expect(requirement).toContainText(
    '2025–2026: Full requirement. Prorated to 18 of 24 months (separated on Jun 30, 2026): 80 h → 60 h, 24 h → 18 h',
  );

  // Mia owes nothing in this window, and the card says why instead of drawing full bars.
  const mia = staff.card('Mia Later');
  await expect(mia.locator('.staff-card-no-hours')).toHaveText('No hours required: GAGAS work from Mar 1, 2027');
  await expect(mia.getByRole('progressbar', { name: /^(Total CPE|Government-specific)/ })).toHaveCount(0);
  await expect(mia.locator('.staff-ring')).toHaveAttribute('title', 'No hours required: GAGAS work from Mar 1, 2027');
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/separated-staff-light.png`, fullPage: true });

  await shell.goTo('Peer Review Packet');
  const main = page.getByRole('main');
  const cpeSection = main.locator('#packet .packet-section').nth(2);
  const leeRow = cpeSection.getByRole('row').filter({ has: page.getByRole('cell', { name: 'Lee Parting', exact: true }) });
  await expect(leeRow.getByRole('cell')).toHaveText(['Lee Parting', 'Staff', '40 / 60 h', '34 / 18 h', '2025: 30 h · 2026: 10 h', 'Below target']);
  await expect(cpeSection.getByText(/^CPE basis for Lee Parting: /)).toContainText(
    'Prorated to 18 of 24 months (separated on Jun 30, 2026): 80 h → 60 h, 24 h → 18 h',
  );
  await expect(cpeSection.getByText(/^CPE basis for Mia Later: /)).toContainText('Prorated to 0 of 24 months (GAGAS work from Mar 1, 2027)');
});

test('a GAGAS work start after today is asked about once, then saved as given', async ({ devhost, shell }) => {
  await seed(devhost);
  const staff = new StaffModel(shell);
  await staff.open();
  await staff.card('Ann Auditor').click();
  await staff.detailAction('Edit profile').click();
  const field = staff.staffForm.getByLabel('GAGAS work from (optional)');
  await field.fill('03/01/2027');
  await staff.staffForm.getByRole('button', { name: 'Save changes' }).click();
  const warning = staff.staffForm.getByRole('alert');
  await expect(warning).toHaveText('“GAGAS work from” is Mar 1, 2027, after today. Correct it, or press “Save anyway” to keep it.');
  const stored = () => storedRows(devhost, "SELECT gagas_from FROM staff WHERE display_name = 'Ann Auditor'");
  expect(await stored()).toEqual([{ gagas_from: null }]);

  await staff.staffForm.getByRole('button', { name: 'Save anyway' }).click();
  await staff.staffForm.waitFor({ state: 'detached' });
  expect(await stored()).toEqual([{ gagas_from: '2027-03-01T00:00:00.000Z' }]);
  await expect(staff.card('Ann Auditor').locator('.staff-card-no-hours')).toHaveText('No hours required: GAGAS work from Mar 1, 2027');
});

test('screenshots in the dark theme', async ({ page, devhost, shell }) => {
  test.skip(!SHOTS, 'only when SEPARATED_CPE_SHOTS names a folder');
  await seed(devhost);
  await page.emulateMedia({ colorScheme: 'dark' });
  const staff = new StaffModel(shell);
  await staff.open();
  await staff.card('Lee Parting').click();
  await expect(staff.detail).toContainText('separated on Jun 30, 2026');
  await page.screenshot({ path: `${SHOTS}/separated-staff-dark.png`, fullPage: true });
});
