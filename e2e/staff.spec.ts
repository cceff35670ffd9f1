import { readFile } from 'node:fs/promises';
import type { RunningDevhost } from '../ui/tests/devhost';
import { expect, test } from './fixtures';
import { StaffModel } from './models/staff-model';
import { day, hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands, gate } from './host-replies';

// Written out here rather than imported, so a changed colour in the app shows up.
const GREEN = 'rgb(25, 116, 70)';
const AMBER = 'rgb(245, 168, 0)';
const RED = 'rgb(179, 53, 40)';
const BRAND_TEXT = 'rgb(27, 58, 107)';
const BRAND_STRONG = 'rgb(20, 45, 84)';
const BRAND_MID = 'rgb(46, 84, 153)';
const MUTED = 'rgb(92, 107, 129)';

// Local noon on a fixed day: audit year 2026, with 2025 a finished year.
const TODAY = new Date('2026-05-20T12:00:00');

interface SeedPerson {
  name: string;
  email: string;
  role?: string;
  separated?: string;
  entries?: Array<{ date: string; minutes: number; category: 'Government' | 'General' | 'Other'; topic: string; provider?: string }>;
}

async function seed(devhost: RunningDevhost, people: SeedPerson[]): Promise<void> {
  const client = hostClient(devhost);
  for (const person of people) {
    const staff = await client.createStaff({ displayName: person.name, email: person.email, roles: [person.role ?? 'Staff'] });
    if (person.separated) await client.updateStaff(staff.id, { separationDate: day(person.separated) });
    for (const entry of person.entries ?? []) {
      await client.createCpeEvent(staff.id, {
        eventDate: day(entry.date),
        minutes: entry.minutes,
        category: entry.category,
        topic: entry.topic,
        provider: entry.provider ?? null,
      });
    }
  }
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('people', () => {
  test('an empty list: the import is disabled and explained; adding a person selects them', async ({ shell }) => {
    const staff = new StaffModel(shell);
    await staff.open();
    await expect(shell.pageHeading).toHaveText('Staff & CPE');
    await expect(staff.intro).toHaveText(
      'Continuing Professional Education toward the GAGAS requirement \u2014 80 hours total and 24 government-specific hours ' +
        'per two-year period. The bars cover the two-year window ending with 2026; the ring on each avatar shows progress ' +
        'toward 40 hours in 2026 alone.',
    );
    await expect(staff.emptyText).toBeVisible();
    await expect(staff.importButton).toBeDisabled();
    await expect(staff.importButton).toHaveCSS('opacity', '0.5');
    await expect(staff.importButton).toHaveAttribute('title', 'Add your staff first \u2014 import matches rows to existing people.');

    // The add form hides the heading buttons and checks in field order.
    await staff.addButton.click();
    await expect(staff.staffForm).toHaveAccessibleName('New staff member');
    await expect(staff.addButton).toHaveCount(0);
    await expect(staff.importButton).toHaveCount(0);
    await expect(staff.staffForm.getByLabel('Role')).toHaveValue('Staff');
    await expect(staff.staffForm.getByLabel('Role').locator('option')).toHaveText(['CAE', 'Manager', 'Senior', 'Staff']);
    const save = staff.staffForm.getByRole('button', { name: 'Save staff' });
    await save.click();
    await expect(staff.staffForm.getByRole('alert')).toHaveText('Name is required.');
    await staff.fillStaffForm({ name: '   Priya Natarajan  ' });
    await save.click();
    await expect(staff.staffForm.getByRole('alert')).toHaveText('Email is required.');
    await staff.fillStaffForm({ email: ' priya@example.gov ', role: 'Senior' });
    await save.click();
    await expect(staff.staffForm).toHaveCount(0);

    await expect(staff.cards).toHaveCount(1);
    await expect(staff.selectedCard).toContainText('Priya Natarajan');
    await expect(staff.avatar('Priya Natarajan')).toHaveText('PN');
    await expect(staff.avatar('Priya Natarajan')).toHaveCSS('background-color', BRAND_MID);
    await expect(staff.detail.getByText('Priya Natarajan', { exact: true })).toBeVisible();
    await expect(staff.detail.getByText('Senior \u00b7 priya@example.gov', { exact: true })).toBeVisible();
    await expect(staff.detail.getByText('Active', { exact: true })).toHaveCSS('color', GREEN);
    await expect(staff.detail.getByText('No CPE recorded yet.', { exact: true })).toBeVisible();
    await expect(staff.emptyText).toHaveCount(0);
    await expect(staff.importButton).toBeEnabled();
    await expect(staff.importButton).toHaveCSS('opacity', '1');
    await expect(staff.importButton).toHaveAttribute('title', 'Backfill CPE history from a spreadsheet (CSV)');

    // Adding a second person selects them too; the list stays in name order.
    await staff.addStaff('Ann Auditor', 'ann@example.gov', 'CAE');
    await expect(staff.cards.locator('.staff-card-name')).toHaveText(['Ann Auditor', 'Priya Natarajan']);
    await expect(staff.selectedCard).toContainText('Ann Auditor');
    await expect(staff.avatar('Ann Auditor')).toHaveCSS('background-color', BRAND_TEXT);
  });

  test('editing a profile; another card closes an open form without writing', async ({ devhost, shell }) => {
    await seed(devhost, [
      { name: 'Ann Auditor', email: 'ann@example.gov', role: 'CAE' },
      { name: 'Bob Reviewer', email: 'bob@example.gov' },
    ]);
    const staff = new StaffModel(shell);
    await staff.open();
    // The first person is selected when the page opens.
    await expect(staff.selectedCard).toContainText('Ann Auditor');

    await staff.detailAction('Edit profile').click();
    await expect(staff.staffForm).toHaveAccessibleName('Edit staff member');
    await expect(staff.staffForm.getByLabel('Name')).toHaveValue('Ann Auditor');
    await expect(staff.staffForm.getByLabel('Role')).toHaveValue('CAE');
    await expect(staff.staffForm.getByLabel('Email')).toHaveValue('ann@example.gov');
    // The panel's own buttons are hidden while a form is open in it.
    await expect(staff.detailAction('+ Log CPE')).toHaveCount(0);
    await expect(staff.detailAction('Delete')).toHaveCount(0);
    await staff.fillStaffForm({ name: 'Ann Changed' });

    await staff.card('Bob Reviewer').click();
    await expect(staff.staffForm).toHaveCount(0);
    await expect(staff.selectedCard).toContainText('Bob Reviewer');
    expect((await storedRows<{ display_name: string }>(devhost, 'SELECT display_name FROM staff ORDER BY display_name')).map((row) => row.display_name)).toEqual([
      'Ann Auditor',
      'Bob Reviewer',
    ]);

    await staff.detailAction('Edit profile').click();
    await staff.fillStaffForm({ name: ' Robert Reviewer ', role: 'Manager', email: 'robert@example.gov' });
    await staff.staffForm.getByRole('button', { name: 'Save changes' }).click();
    await expect(staff.staffForm).toHaveCount(0);
    await expect(staff.cardRole('Robert Reviewer')).toHaveText('Manager');
    await expect(staff.avatar('Robert Reviewer')).toHaveText('RR');
    await expect(staff.selectedCard).toContainText('Robert Reviewer');
    await expect(staff.detail.getByText('Manager \u00b7 robert@example.gov', { exact: true })).toBeVisible();
    const [stored] = await storedRows<{ display_name: string; email: string; roles_json: string }>(
      devhost,
      "SELECT display_name, email, roles_json FROM staff WHERE email LIKE 'robert%'",
    );
    expect(stored).toEqual({ display_name: 'Robert Reviewer', email: 'robert@example.gov', roles_json: '["Manager"]' });
  });

  test('a separation date: 1949 is refused, a date marks the person, clearing it ends the separation', async ({ devhost, shell }) => {
    await seed(devhost, [{ name: 'Carla Diaz', email: 'carla@example.gov' }]);
    const staff = new StaffModel(shell);
    await staff.open();
    const card = staff.card('Carla Diaz');
    const separatedOf = async () =>
      (await storedRows<{ separation_date: string | null }>(devhost, 'SELECT separation_date FROM staff'))[0]!.separation_date;

    await staff.setSeparation('1949-12-31');
    await expect(staff.pageError).toHaveText('Enter a valid separation date (or clear it).');
    await expect(staff.pageError).toHaveCSS('color', RED);
    await expect(staff.pageError).toHaveCSS('font-size', '12px');
    await expect(staff.separationField).toHaveValue('12/31/1949');
    expect(await separatedOf()).toBeNull();

    await staff.setSeparation('2026-04-30');
    await expect(staff.pageError).toHaveCount(0);
    await expect(staff.cardRole('Carla Diaz')).toHaveText('Staff \u00b7 separated');
    await expect(card).toHaveCSS('opacity', '0.7');
    await expect(staff.detail.getByText('Separated', { exact: true })).toHaveCSS('color', RED);
    expect(await separatedOf()).toBe('2026-04-30T00:00:00.000Z');

    // Opening the page again shows the stored date in the field.
    await shell.goTo('Home');
    await staff.shell.goTo('Staff & CPE');
    await expect(staff.separationField).toHaveValue('04/30/2026');

    // A half-erased date is no date; leaving it must not end the separation.
    await staff.separationField.click();
    await staff.page.keyboard.press('End');
    await staff.page.keyboard.press('Backspace');
    await staff.separationField.blur();
    await expect(staff.pageError).toHaveText('Enter a valid separation date (or clear it).');
    await expect(staff.cardRole('Carla Diaz')).toHaveText('Staff \u00b7 separated');
    expect(await separatedOf()).toBe('2026-04-30T00:00:00.000Z');

    await staff.setSeparation('');
    await expect(staff.cardRole('Carla Diaz')).toHaveText('Staff');
    await expect(card).toHaveCSS('opacity', '1');
    await expect(staff.detail.getByText('Active', { exact: true })).toBeVisible();
    expect(await separatedOf()).toBeNull();
  });

  test('deleting people: two steps, then the first remaining is selected; the last leaves the empty text', async ({ devhost, shell }) => {
    await seed(devhost, [
      { name: 'Ann Auditor', email: 'ann@example.gov', entries: [{ date: '2026-01-10', minutes: 120, category: 'Government', topic: 'Ethics' }] },
      { name: 'Bob Reviewer', email: 'bob@example.gov', entries: [{ date: '2026-02-10', minutes: 60, category: 'General', topic: 'Sampling' }] },
      { name: 'Carla Diaz', email: 'carla@example.gov' },
    ]);
    // Bob's affirmations and engagement statements go with him too, so the armed button counts them.
    const client = hostClient(devhost);
    const bob = (await client.listStaff()).find((person) => person.displayName === 'Bob Reviewer')!;
    await client.recordIndependenceAffirmation({ staffId: bob.id, year: 2025, receivedOn: day('2025-01-20') });
    await client.recordIndependenceAffirmation({ staffId: bob.id, year: 2026, receivedOn: day('2026-01-20') });
    const payroll = await client.createEngagement({ title: 'Payroll', category: 'PerformanceAudit', year: 2026 });
    await client.assignEngagementStaff({ engagementId: payroll.id, staffId: bob.id });
    const staff = new StaffModel(shell);
    await staff.open();
    await staff.card('Bob Reviewer').click();

    await staff.detailAction('Delete').click();
    await expect(staff.detailAction(/^Delete \+ CPE history\?/)).toHaveText(
      'Delete + CPE history? This deletes 1 CPE entry, 2 affirmations and 1 engagement statement.',
    );
    await expect(staff.cards).toHaveCount(3);
    await staff.detailAction(/^Delete \+ CPE history\?/).click();
    await expect(staff.cards).toHaveCount(2);
    await expect(staff.selectedCard).toContainText('Ann Auditor');
    // The person's CPE entries, affirmations and statements went with them.
    expect(await storedRows(devhost, 'SELECT topic FROM cpe_event ORDER BY topic')).toEqual([{ topic: 'Ethics' }]);
    expect(await storedRows(devhost, 'SELECT id FROM independence_affirmation')).toEqual([]);
    expect(await storedRows(devhost, 'SELECT id FROM engagement_staff')).toEqual([]);

    await staff.detailAction('Delete').click();
    await expect(staff.detailAction(/^Delete \+ CPE history\?/)).toHaveText('Delete + CPE history? This deletes 1 CPE entry.');
    await staff.page.keyboard.press('Escape');

    await staff.deleteSelectedPerson();
    await expect(staff.cards).toHaveCount(1);
    await expect(staff.selectedCard).toContainText('Carla Diaz');
    await staff.deleteSelectedPerson();
    await expect(staff.emptyText).toBeVisible();
    await expect(staff.detail).toHaveCount(0);
    await expect(staff.importButton).toBeDisabled();
    expect(await storedRows(devhost, 'SELECT id FROM staff')).toEqual([]);
    expect(await storedRows(devhost, 'SELECT id FROM cpe_event')).toEqual([]);
  });
});

test.describe('CPE entries', () => {
  test('logging, editing and deleting entries moves the bars, the ring and the per-year line', async ({ devhost, shell }) => {
    await seed(devhost, [{ name: 'Dana Ellis', email: 'dana@example.gov' }]);
    const staff = new StaffModel(shell);
    await staff.open();
    const name = 'Dana Ellis';

    await expect(staff.barLabel(name, 'Total CPE')).toHaveText('Total CPE 2025\u20132026');
    await expect(staff.barLabel(name, 'Government-specific')).toHaveText('Government-specific 2025\u20132026');
    await expect(staff.barValue(name, 'Total CPE')).toHaveText('0.0 / 80 h');
    await expect(staff.ring(name)).toHaveAttribute('title', '0.0 of 40 h CPE this year (0%)');
    await expect(staff.yearLine(name)).toHaveText('\u226520 h each year: 2025: 0.0 h \u2014 below 20 \u00b7 2026: 0.0 h (in progress)');
    await expect(staff.yearLinePart(name, '\u2014 below 20')).toHaveCSS('color', RED);

    // The form starts on today's date in Government, and checks the hours.
    await staff.detailAction('+ Log CPE').click();
    await expect(staff.cpeForm).toContainText('Logging CPE for Dana Ellis');
    await expect(staff.cpeForm.getByRole('strong')).toHaveText('Dana Ellis');
    await expect(staff.cpeForm.getByLabel('Date')).toHaveValue('05/20/2026');
    await expect(staff.cpeForm.getByLabel('Category')).toHaveValue('Government');
    await expect(staff.cpeForm.getByText(/^Government counts toward both/)).toHaveText(
      'Government counts toward both the 80 h and 24 h targets \u00b7 General toward the 80 h only \u00b7 Other toward neither (record-keeping only).',
    );
    const save = staff.cpeForm.getByRole('button', { name: 'Save CPE' });
    await save.click();
    await expect(staff.cpeForm.getByRole('alert')).toHaveText('Topic is required.');
    await staff.fillCpeForm({ topic: 'GAGAS Update 2026', provider: 'ALGA', hours: '24.5' });
    await save.click();
    await expect(staff.cpeForm.getByRole('alert')).toHaveText('Enter hours between 0.25 and 24.');
    await staff.fillCpeForm({ hours: '12.5' });
    await save.click();
    await expect(staff.cpeForm).toHaveCount(0);

    const row = staff.entryRow('GAGAS Update 2026');
    await expect(row.getByRole('cell')).toHaveText(['5/20/2026', 'GAGAS Update 2026 \u00b7 ALGA', '12.5', 'Government', /Edit/]);
    await expect(row.getByText('Government', { exact: true })).toHaveCSS('color', BRAND_TEXT);
    await expect(staff.barValue(name, 'Total CPE')).toHaveText('12.5 / 80 h');
    await expect(staff.barValue(name, 'Government-specific')).toHaveText('12.5 / 24 h');
    await expect(staff.barValue(name, 'Government-specific')).toHaveCSS('color', BRAND_STRONG);
    await expect(staff.barFill(name, 'Government-specific')).toHaveCSS('background-color', AMBER);
    await expect(staff.ring(name)).toHaveAttribute('title', '12.5 of 40 h CPE this year (31%)');
    await expect(staff.ringFill(name)).toHaveCSS('stroke', AMBER);
    await expect(staff.yearLine(name)).toHaveText('\u226520 h each year: 2025: 0.0 h \u2014 below 20 \u00b7 2026: 12.5 h (in progress)');

    // A 2025 entry of 30 h: the government bar is met and turns green, 2025 is ticked.
    await staff.logCpe({ date: '2025-09-01', hours: '24', topic: 'Yellow Book deep dive' });
    await staff.logCpe({ date: '2025-10-01', hours: '6', category: 'General', topic: 'Data analytics' });
    await expect(staff.entryRows.getByRole('cell').nth(1)).toHaveText('GAGAS Update 2026 \u00b7 ALGA');
    await expect(staff.barValue(name, 'Total CPE')).toHaveText('42.5 / 80 h');
    await expect(staff.barValue(name, 'Government-specific')).toHaveText('36.5 / 24 h');
    await expect(staff.barValue(name, 'Government-specific')).toHaveCSS('color', GREEN);
    await expect(staff.barFill(name, 'Government-specific')).toHaveCSS('background-color', GREEN);
    await expect(staff.barFill(name, 'Government-specific')).toHaveAttribute('style', 'width: 100%;');
    await expect(staff.yearLine(name)).toHaveText('\u226520 h each year: 2025: 30.0 h \u2713 \u00b7 2026: 12.5 h (in progress)');
    await expect(staff.yearLinePart(name, '\u2713')).toHaveCSS('color', GREEN);

    // An entry dated next year is listed but moves nothing for 2026.
    await staff.logCpe({ date: '2027-01-04', hours: '8', topic: 'Next year' });
    await expect(staff.entryRows).toHaveCount(4);
    await expect(staff.entryRows.first()).toContainText('Next year');
    await expect(staff.barValue(name, 'Total CPE')).toHaveText('42.5 / 80 h');
    await expect(staff.ring(name)).toHaveAttribute('title', '12.5 of 40 h CPE this year (31%)');

    // The audit year moves the window without a reload.
    await shell.auditYear.selectOption('2025');
    await expect(staff.barLabel(name, 'Total CPE')).toHaveText('Total CPE 2024\u20132025');
    await expect(staff.barValue(name, 'Total CPE')).toHaveText('30.0 / 80 h');
    await expect(staff.ring(name)).toHaveAttribute('title', '30.0 of 40 h CPE this year (75%)');
    await expect(staff.yearLine(name)).toHaveText('\u226520 h each year: 2024: 0.0 h \u2014 below 20 \u00b7 2025: 30.0 h \u2713');
    await expect(staff.intro).toContainText('ending with 2025; the ring on each avatar shows progress toward 40 hours in 2025 alone.');
    await shell.auditYear.selectOption('2026');

    // Editing: the form holds the entry; "Other" counts toward nothing.
    await staff.entryRow('GAGAS Update 2026').getByRole('button', { name: 'Edit' }).click();
    await expect(staff.cpeForm).toContainText('Editing CPE for Dana Ellis');
    await expect(staff.cpeForm.getByLabel('Date')).toHaveValue('05/20/2026');
    await expect(staff.cpeForm.getByLabel('Hours')).toHaveValue('12.5');
    await expect(staff.cpeForm.getByLabel('Topic')).toHaveValue('GAGAS Update 2026');
    await expect(staff.cpeForm.getByLabel('Provider (optional)')).toHaveValue('ALGA');
    await staff.fillCpeForm({ category: 'Other', provider: '', notes: 'Kept for the record' });
    await staff.cpeForm.getByRole('button', { name: 'Save changes' }).click();
    await expect(staff.cpeForm).toHaveCount(0);
    await expect(staff.entryRow('GAGAS Update 2026').getByRole('cell').nth(1)).toHaveText('GAGAS Update 2026');
    await expect(staff.entryRow('GAGAS Update 2026').getByText('Other', { exact: true })).toHaveCSS('color', MUTED);
    await expect(staff.barValue(name, 'Total CPE')).toHaveText('30.0 / 80 h');
    await expect(staff.ring(name)).toHaveAttribute('title', '0.0 of 40 h CPE this year (0%)');
    await expect(staff.ringFill(name)).toHaveCount(0);
    const [edited] = await storedRows(devhost, "SELECT provider, notes, category FROM cpe_event WHERE topic = 'GAGAS Update 2026'");
    expect(edited).toEqual({ provider: null, notes: 'Kept for the record', category: 'Other' });

    await staff.editEntry('Data analytics', { hours: '10' });
    await expect(staff.entryRow('Data analytics').getByRole('cell').nth(2)).toHaveText('10.0');
    await expect(staff.ring(name)).toHaveAttribute('title', '0.0 of 40 h CPE this year (0%)');
    await shell.auditYear.selectOption('2025');
    await expect(staff.ring(name)).toHaveAttribute('title', '34.0 of 40 h CPE this year (85%)');
    await shell.auditYear.selectOption('2026');

    // Deleting takes two clicks.
    await staff.entryRow('Yellow Book deep dive').getByRole('button', { name: 'Delete entry' }).click();
    await expect(staff.entryRows).toHaveCount(4);
    await staff.entryRow('Yellow Book deep dive').getByRole('button', { name: 'Delete?' }).click();
    await expect(staff.entryRows).toHaveCount(3);
    await expect(staff.barValue(name, 'Government-specific')).toHaveText('0.0 / 24 h');
    await expect(staff.yearLine(name)).toHaveText('\u226520 h each year: 2025: 10.0 h \u2014 below 20 \u00b7 2026: 0.0 h (in progress)');
    await staff.deleteEntry('Data analytics');
    await staff.deleteEntry('Next year');
    await staff.deleteEntry('GAGAS Update 2026');
    await expect(staff.detail.getByText('No CPE recorded yet.', { exact: true })).toBeVisible();
  });

  test('an entry of 20 minutes shows a third of an hour and saves back as 20 minutes, changing nothing', async ({ devhost, shell }) => {
    await seed(devhost, [
      { name: 'Eve Fuller', email: 'eve@example.gov', entries: [{ date: '2026-02-02', minutes: 20, category: 'General', topic: 'Short webinar' }] },
    ]);
    const staff = new StaffModel(shell);
    await staff.open();
    const [before] = await storedRows<{ updated_at: string }>(devhost, 'SELECT updated_at FROM cpe_event');
    await expect(staff.entryRow('Short webinar').getByRole('cell').nth(2)).toHaveText('0.3');

    await staff.entryRow('Short webinar').getByRole('button', { name: 'Edit' }).click();
    await expect(staff.cpeForm.getByLabel('Hours')).toHaveValue(String(20 / 60));
    await staff.cpeForm.getByRole('button', { name: 'Save changes' }).click();
    await expect(staff.cpeForm).toHaveCount(0);
    // Nothing changed, so nothing was written: not even updated_at.
    expect((await storedRows<{ updated_at: string }>(devhost, 'SELECT updated_at FROM cpe_event'))[0]!.updated_at).toBe(before!.updated_at);
    expect(await storedRows(devhost, 'SELECT minutes, topic, category FROM cpe_event')).toEqual([
      { minutes: 20, topic: 'Short webinar', category: 'General' },
    ]);
  });

  test('a failed save keeps the form and its input; a failed delete says so on the page', async ({ page, devhost, shell }) => {
    await seed(devhost, [
      { name: 'Ann Auditor', email: 'ann@example.gov', entries: [{ date: '2026-01-10', minutes: 90, category: 'Government', topic: 'Ethics' }] },
    ]);
    const staff = new StaffModel(shell);
    await staff.open();

    const release = gate();
    const insert = await answerCommands(
      page,
      (command, query) => command === hostCommands.execute && query.startsWith('INSERT INTO cpe_event'),
      { error: 'disk I/O error' },
      release.opened,
    );
    await staff.detailAction('+ Log CPE').click();
    await staff.fillCpeForm({ topic: 'Audit sampling', hours: '3' });
    await staff.cpeForm.getByRole('button', { name: 'Save CPE' }).click();
    await insert.seen;
    await expect(staff.cpeForm.getByRole('button', { name: 'Saving…' })).toBeDisabled();
    await expect(staff.cpeForm.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    release.open();
    await expect(staff.cpeForm.getByRole('alert')).toHaveText('Save failed: disk I/O error');
    await expect(staff.cpeForm.getByLabel('Topic')).toHaveValue('Audit sampling');
    await expect(staff.cpeForm.getByLabel('Hours')).toHaveValue('3');
    await expect(staff.cpeForm.getByRole('button', { name: 'Save CPE' })).toBeEnabled();
    await staff.cpeForm.getByRole('button', { name: 'Cancel' }).click();
    await page.unrouteAll();

    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('DELETE FROM cpe_event'), {
      error: 'database is locked',
    });
    const row = staff.entryRow('Ethics');
    await row.getByRole('button', { name: 'Delete entry' }).click();
    await row.getByRole('button', { name: 'Delete?' }).click();
    await expect(staff.pageError).toHaveText('Delete failed: database is locked');
    await expect(row).toBeVisible();
    expect(await storedRows(devhost, 'SELECT topic FROM cpe_event')).toEqual([{ topic: 'Ethics' }]);
  });
});

test.describe('dates in another locale and time zone', () => {
  test.use({ locale: 'en-GB', timezoneId: 'America/Los_Angeles' });

  test('an entry shows its stored day in the system locale, never a day earlier', async ({ devhost, shell }) => {
    await seed(devhost, [
      { name: 'Gita Hale', email: 'gita@example.gov', entries: [{ date: '2025-12-31', minutes: 60, category: 'General', topic: 'Year end' }] },
    ]);
    const staff = new StaffModel(shell);
    await staff.open();
    await shell.auditYear.selectOption('2025');
    await expect(staff.entryRow('Year end').getByRole('cell').first()).toHaveText('31/12/2025');
    await expect(staff.ring('Gita Hale')).toHaveAttribute('title', '1.0 of 40 h CPE this year (2%)');
  });
});

test.describe('CSV import', () => {
  const CSV = [
    'Auditor,Email,Date,Topic,Hours,Category,Provider,Notes',
    'Ann Auditor,ann@example.gov,2026-02-10,Ethics refresher,4,Government,ALGA,',
    'Whoever,nobody@example.gov,2026-02-11,Ghost course,2,General,,',
    '',
    'Bob Reviewer,,2026-03-01,"Sampling, advanced",6,general,,"said ""great"""',
    'Ann Auditor,ann@example.gov,2026-03-05,Too long,"1,5",Government,,',
    'Bob Reviewer,bob@example.gov,2026-03-07,Mystery,3,Leadership,,',
    'Ann Auditor,ann@example.gov,not a date,Dateless,2,Government,,',
  ].join('\r\n');

  test.beforeEach(async ({ devhost }) => {
    await seed(devhost, [
      { name: 'Ann Auditor', email: 'ann@example.gov', role: 'CAE' },
      { name: 'Bob Reviewer', email: 'bob@example.gov' },
    ]);
  });

  test('imports the good rows, lists the skipped ones, and the same file can be chosen again', async ({ page, devhost, shell }) => {
    const staff = new StaffModel(shell);
    await staff.open();
    const chooser = page.waitForEvent('filechooser');
    await staff.importButton.click();
    expect(await (await chooser).element().getAttribute('accept')).toBe('.csv,text/csv');
    await (await chooser).setFiles([]);

    // While it runs the button is disabled and says so.
    const release = gate();
    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('INSERT INTO cpe_event'), 'pass', release.opened);
    await staff.importCsv('history.csv', CSV);
    await expect(staff.importButton).toHaveText('Importing…');
    await expect(staff.importButton).toBeDisabled();
    release.open();

    await expect(staff.importResult.locator('li')).toHaveText([
      'line 3: no staff member matches "nobody@example.gov" \u2014 add them on this screen first',
      'line 5: hours "1,5" must be between 0.25 and 24',
      'line 6: category "Leadership" must be one of Government, General, Other',
      'line 7: unreadable date "not a date" (use YYYY-MM-DD)',
    ]);
    await expect(staff.importResult.getByText('Imported 2 CPE entries.', { exact: true })).toHaveCSS('color', GREEN);
    await expect(staff.importResult.getByText('4 rows skipped:', { exact: true })).toHaveCSS('color', RED);
    await expect(staff.importResult).toContainText(
      'Columns: Auditor, Email, Date, Topic, Hours, Category, Provider, Notes \u2014 download the template.',
    );
    await expect(staff.importButton).toHaveText('Import CPE (CSV)');
    await expect(staff.importButton).toBeEnabled();

    // The page reloaded: the cards count the new entries.
    await expect(staff.barValue('Ann Auditor', 'Total CPE')).toHaveText('4.0 / 80 h');
    await expect(staff.barValue('Bob Reviewer', 'Total CPE')).toHaveText('6.0 / 80 h');
    await expect(staff.barValue('Bob Reviewer', 'Government-specific')).toHaveText('0.0 / 24 h');
    await staff.card('Bob Reviewer').click();
    await expect(staff.entryRow('Sampling, advanced').getByRole('cell').nth(3)).toHaveText('General');
    expect(await storedRows(devhost, "SELECT notes, minutes FROM cpe_event WHERE topic = 'Sampling, advanced'")).toEqual([
      { notes: 'said "great"', minutes: 360 },
    ]);

    // No duplicate check: the same file again adds the same two entries again.
    await staff.importCsv('history.csv', CSV);
    await expect(staff.importResult.getByText('Imported 2 CPE entries.', { exact: true })).toBeVisible();
    await expect(staff.barValue('Ann Auditor', 'Total CPE')).toHaveText('8.0 / 80 h');
    expect(await storedRows(devhost, 'SELECT id FROM cpe_event')).toHaveLength(4);
  });

  test('a file with one good row and one bad one reads in the singular', async ({ shell }) => {
    const staff = new StaffModel(shell);
    await staff.open();
    await staff.importCsv(
      'one.csv',
      'date,TOPIC,Hours,category,EMAIL\n2026-01-05,Ethics,2,Government,ann@example.gov\n2026-01-06,,2,Government,ann@example.gov\n',
    );
    await expect(staff.importResult.getByText('Imported 1 CPE entry.', { exact: true })).toBeVisible();
    await expect(staff.importResult.getByText('1 row skipped:', { exact: true })).toBeVisible();
    await expect(staff.importResult.locator('li')).toHaveText(['line 3: topic is required']);
  });

  test('the template link downloads the template with today in its name', async ({ shell }) => {
    const staff = new StaffModel(shell);
    await staff.open();
    await staff.importCsv('empty.csv', '');
    await expect(staff.importResult.locator('li')).toHaveText([
      'line 1: no data rows found (need a header row plus at least one entry)',
    ]);
    const download = staff.page.waitForEvent('download');
    await staff.importResult.getByRole('button', { name: 'download the template' }).click();
    expect((await download).suggestedFilename()).toBe('cpe-import-template-2026-05-20.csv');
    const text = await readFile((await (await download).path())!, 'utf8');
    expect(text.startsWith('\uFEFFAuditor,Email,Date,Topic,Hours,Category,Provider,Notes\r\n')).toBe(true);
  });

  test('a file that cannot be read: "Import failed" and nothing imported', async ({ page, devhost, shell }) => {
    const staff = new StaffModel(shell);
    await staff.open();
    // What the browser does when the chosen file went away before it was read.
    await page.evaluate(() => {
      Blob.prototype.text = () => Promise.reject(new DOMException('The requested file could not be read.', 'NotReadableError'));
    });
    await staff.importCsv('gone.csv', 'Auditor,Date,Topic,Hours,Category\nAnn Auditor,2026-01-01,X,1,General');
    await expect(staff.pageError).toHaveText('Import failed: The requested file could not be read.');
    await expect(staff.importResult).toHaveCount(0);
    await expect(staff.importButton).toBeEnabled();
    expect(await storedRows(devhost, 'SELECT id FROM cpe_event')).toEqual([]);
  });
});

test.describe('read failure', () => {
  test('an unreadable staff table shows the notice, and a later good load removes it', async ({ page, shell }) => {
    const release = gate();
    await answerCommands(
      page,
      (command, query) => command === hostCommands.select && /\bFROM staff\b/.test(query),
      { error: 'database is locked' },
      release.opened,
    );
    const staff = new StaffModel(shell);
    await shell.open();
    await shell.goTo('Staff & CPE');
    await expect(staff.loading).toBeVisible();
    await expect(staff.emptyText).toHaveCount(0);
    release.open();
    await expect(staff.readFailure).toHaveText(
      'Couldn\u2019t read the staff data \u2014 your records are intact. Close and reopen the app; if this persists, check that ' +
        'no backup or antivirus tool is holding the database file.',
    );
    await expect(staff.readFailure).toHaveCSS('color', RED);
    await expect(staff.cards).toHaveCount(0);
    // The records are there, only unread: the page does not claim there are none.
    await expect(staff.emptyText).toHaveCount(0);
    await expect(staff.importButton).toBeDisabled();

    await page.unrouteAll();
    await staff.addStaff('Ann Auditor', 'ann@example.gov');
    await expect(staff.readFailure).toHaveCount(0);
    await expect(staff.selectedCard).toContainText('Ann Auditor');
  });
});

test.describe('what the desktop window showed', () => {
  test('figures just short of a threshold never read as reaching it', async ({ devhost, shell }) => {
    await seed(devhost, [
      {
        name: 'Ann Auditor',
        email: 'ann@example.gov',
        entries: [
          { date: '2025-03-01', minutes: 1199, category: 'Government', topic: 'Last year' },
          { date: '2026-03-01', minutes: 2398, category: 'General', topic: 'This year' },
        ],
      },
    ]);
    const staff = new StaffModel(shell);
    await staff.open();
    await expect(staff.yearLine('Ann Auditor')).toHaveText('≥20 h each year: 2025: 19.9 h — below 20 · 2026: 39.9 h ✓');
    await expect(staff.yearLinePart('Ann Auditor', ' — below 20')).toHaveCSS('color', RED);
    await expect(staff.ring('Ann Auditor')).toHaveAttribute('title', '39.9 of 40 h CPE this year (99%)');
    await expect(staff.ringFill('Ann Auditor')).toHaveCSS('stroke', AMBER);
    await expect(staff.barValue('Ann Auditor', 'Government-specific')).toHaveText('19.9 / 24 h');
    await expect(staff.entryRow('Last year').getByRole('cell').nth(2)).toHaveText('19.9');
  });

  test('a refused separation date is said beside the field, even far down the page', async ({ page, devhost, shell }) => {
    await page.setViewportSize({ width: 900, height: 600 });
    await seed(
      devhost,
      ['Ann Auditor', 'Bob Reviewer', 'Carla Diaz', 'Dev Patel', 'Eve Stone', 'Finn Hale'].map((name) => ({
        name,
        email: `${name.split(' ')[0]!.toLowerCase()}@example.gov`,
      })),
    );
    const staff = new StaffModel(shell);
    await staff.open();
    await staff.card('Finn Hale').click();
    await staff.setSeparation('1949-12-31');
    await expect(staff.pageError).toHaveText('Enter a valid separation date (or clear it).');
    await expect(staff.pageError).toBeInViewport();
    await expect(staff.detail.getByRole('alert')).toHaveText('Enter a valid separation date (or clear it).');
  });

  test('after a reload the separation field shows what is stored, not the refused text', async ({ page, devhost, shell }) => {
    await seed(devhost, [{ name: 'Carla Diaz', email: 'carla@example.gov' }]);
    const staff = new StaffModel(shell);
    await staff.open();
    await staff.setSeparation('1949-12-31');
    await expect(staff.pageError).toBeVisible();
    await expect(staff.separationField).toHaveValue('12/31/1949');

    // A write that reloads the page's records starts the field afresh.
    await staff.logCpe({ topic: 'Ethics', hours: '2' });
    await expect(staff.separationField).toHaveValue('');
    await expect(staff.detail.getByText('Active', { exact: true })).toBeVisible();

    // So does reloading the window.
    await staff.setSeparation('1949-12-31');
    await page.reload();
    await staff.shell.goTo('Staff & CPE');
    await staff.loading.waitFor({ state: 'detached' });
    await expect(staff.separationField).toHaveValue('');
    await expect(staff.detail.getByText('Active', { exact: true })).toBeVisible();
  });

  test('a long name without spaces breaks inside the panel at the narrowest window', async ({ page, devhost, shell }) => {
    await page.setViewportSize({ width: 880, height: 700 });
    const name = 'Maximiliana-Alexandrina-Konstantinopolous-Wolfeschlegelsteinhausen';
    await seed(devhost, [{ name, email: `${'x'.repeat(60)}@example.gov` }]);
    const staff = new StaffModel(shell);
    await staff.open();
    const overflow = await staff.main.evaluate((main) => main.scrollWidth - main.clientWidth);
    expect(overflow).toBe(0);
    const nameBox = (await staff.detail.getByText(name, { exact: true }).boundingBox())!;
    const buttonBox = (await staff.detailAction('+ Log CPE').boundingBox())!;
    expect(nameBox.x + nameBox.width).toBeLessThanOrEqual(buttonBox.x);
  });
});
