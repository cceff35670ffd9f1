import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, storedSetting, storeSetting, test } from './fixtures';
import { SettingsModel } from './models/settings-model';
import { day, hostClient } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands } from './host-replies';
import { ShellModel } from './models/shell-model';
import { startDevhost } from '../ui/tests/devhost';

const GREEN = 'rgb(25, 116, 70)';
const RED = 'rgb(179, 53, 40)';
const BRAND_MID = 'rgb(46, 84, 153)';

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('identity', () => {
  test('Save is offered for a change as typed and stores the trimmed texts', async ({ devhost, shell }) => {
    await storeSetting(devhost, 'organizationName', 'Riverside County Auditor');
    const settings = new SettingsModel(shell);
    await settings.open();
    await expect(shell.pageHeading).toHaveText('Settings');
    await expect(settings.name).toHaveValue('Riverside County Auditor');
    await expect(settings.name).toHaveAttribute('placeholder', 'e.g., City of Springfield \u2014 Office of the City Auditor');
    await expect(settings.save).toBeDisabled();
    await expect(settings.save).toHaveCSS('opacity', '0.5');

    await settings.name.press('End');
    await settings.name.press('Space');
    await expect(settings.save).toBeEnabled();
    await settings.head.fill('  Jordan Lee, CAE ');
    await settings.save.click();
    await expect(settings.saved).toBeVisible();
    await expect(settings.saved).toHaveCSS('color', GREEN);
    await expect(settings.name).toHaveValue('Riverside County Auditor');
    await expect(settings.head).toHaveValue('Jordan Lee, CAE');
    await expect(settings.save).toBeDisabled();
    expect(await storedSetting(devhost, 'organizationHead')).toBe('Jordan Lee, CAE');

    // Editing again hides "Saved".
    await settings.head.fill('Jordan Lee');
    await expect(settings.saved).toHaveCount(0);
  });

  test('a failed save says so and keeps the texts; a failed read leaves the defaults working', async ({ page, devhost, shell }) => {
    const settings = new SettingsModel(shell);
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM app_setting\b/.test(query), {
      error: 'database is locked',
    });
    await settings.open();
    await expect(settings.name).toHaveValue('');
    await expect(settings.updateCheck).not.toBeChecked();
    await expect(settings.updateCheck).toBeEnabled();
    await page.unrouteAll();

    await answerCommands(page, (command, query) => command === hostCommands.execute && query.includes('app_setting'), {
      error: 'disk I/O error',
    });
    await settings.name.fill('Riverside County Auditor');
    await settings.save.click();
    await expect(settings.identityError).toHaveText('Save failed: disk I/O error');
    await expect(settings.identityError).toHaveCSS('color', RED);
    await expect(settings.name).toHaveValue('Riverside County Auditor');
    await page.unrouteAll();
    await settings.save.click();
    await expect(settings.saved).toBeVisible();
    expect(await storedSetting(devhost, 'organizationName')).toBe('Riverside County Auditor');
  });
});

test.describe('your data', () => {
  test('shows the database file, the version, and exports each kind of record', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    const person = await client.createStaff({ displayName: 'Ann Auditor', email: 'ann@county.gov', roles: ['Staff'] });
    await client.createCpeEvent(person.id, { eventDate: day('2026-02-01'), topic: 'Ethics', minutes: 120, category: 'Government' });
    const settings = new SettingsModel(shell);
    await settings.open();
    await expect(settings.databaseFile).toHaveValue(join(devhost.dataDir, 'tarnwick.db'));
    await expect(settings.databaseFile).toHaveAttribute('title', 'Click to select, then Ctrl+C to copy');
    await expect(settings.dataCard.getByText(/^Brellwick Tessary/)).toHaveText('Brellwick Tessary v1.8.0');

    const findings = settings.page.waitForEvent('download');
    await settings.exportButton('Findings').click();
    await expect(settings.exportMessage).toHaveText('Exported 0 finding rows to your Downloads.');
    await expect(settings.exportMessage).toHaveCSS('color', GREEN);
    const findingsText = await readFile((await (await findings).path())!, 'utf8');
    expect(findingsText.split('\r\n').filter(Boolean)).toHaveLength(1);

    const cpe = settings.page.waitForEvent('download');
    await settings.exportButton('CPE log').click();
    await expect(settings.exportMessage).toHaveText('Exported 1 CPE row to your Downloads.');
    expect((await cpe).suggestedFilename()).toBe('brellwick-cpe-2026-05-20.csv');
    expect(await readFile((await (await cpe).path())!, 'utf8')).toContain('Ann Auditor,ann@county.gov');
  });

  test('a failed export writes nothing and says why', async ({ page, shell }) => {
    const settings = new SettingsModel(shell);
    await settings.open();
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM staff\b/.test(query), {
      error: 'database is locked',
    });
    let downloads = 0;
    page.on('download', () => (downloads += 1));
    await settings.exportButton('CPE log').click();
    await expect(settings.exportMessage).toHaveText(/^Export failed: .*database is locked/);
    await expect(settings.exportMessage).toHaveCSS('color', RED);
    expect(downloads).toBe(0);
  });
});

test.describe('appearance and updates', () => {
  test('the theme buttons mark the preference and "system" follows the desktop again', async ({ page, devhost, shell }) => {
    const settings = new SettingsModel(shell);
    await settings.open();
    await expect(settings.appearance.getByRole('button')).toHaveText(['system', 'light', 'dark']);
    await expect(settings.theme('system')).toHaveAttribute('aria-pressed', 'true');
    await expect(settings.theme('system')).toHaveCSS('border-color', BRAND_MID);
    await expect(settings.theme('system')).toHaveText('system');
    await expect(settings.theme('system')).toHaveCSS('text-transform', 'capitalize');

    await shell.themeToggle.click();
    await expect(shell.root).toHaveAttribute('data-theme', 'dark');
    await expect(settings.theme('dark')).toHaveAttribute('aria-pressed', 'true');
    await settings.theme('system').click();
    await expect(shell.root).toHaveAttribute('data-theme', 'light');
    await expect.poll(() => storedSetting(devhost, 'themePreference')).toBe('system');
    await settings.theme('dark').click();
    await expect(shell.root).toHaveAttribute('data-theme', 'dark');
    await page.emulateMedia({ colorScheme: 'light' });
  });

  test('the update check is stored at once and says so', async ({ devhost, shell }) => {
    const settings = new SettingsModel(shell);
    await settings.open();
    await expect(settings.updates.getByText('Also check brellwick.com for new versions at launch')).toBeVisible();
    await settings.updateCheck.check();
    await expect(settings.updates.getByRole('status')).toHaveText('On \u2014 the app will check at launch.');
    expect(await storedSetting(devhost, 'updateCheckOptIn')).toBe('true');
    await settings.updateCheck.uncheck();
    await expect(settings.updates.getByRole('status')).toHaveText('Off \u2014 no online checks.');
    expect(await storedSetting(devhost, 'updateCheckOptIn')).toBe('false');
  });
});

test.describe('words for the system it runs on', () => {
  const systems = [
    {
      platform: 'linux',
      theme:
        '"System" follows your desktop. The moon button in the header switches light and dark directly; this is where you set it back to following your desktop.',
      removal:
        'Before you remove or upgrade: removing the package (sudo apt remove brellwick-tessary) or upgrading it takes the ' +
        'program only and leaves this data folder as it is \u2014 that file holds every engagement, finding, and signed report ' +
        'you have. Only delete the folder if you truly mean to erase everything.',
      clock: "That reminder uses only this computer's clock; it never touches the internet.",
      guide: 'reminds you to keep it when removing the package or upgrading.',
      guideOther: 'uninstall',
      otherSystem: /Windows|uninstall|\bPC\b/,
    },
    {
      platform: 'windows',
      theme:
        '"System" follows Windows. The moon button in the header switches light and dark directly; this is where you set it back to following the OS.',
      removal:
        'Before you uninstall or upgrade: if the uninstaller offers to remove application data, choose keep \u2014 that file ' +
        'holds every engagement, finding, and signed report you have. Only remove it if you truly mean to erase everything.',
      clock: "That reminder uses only this PC's clock; it never touches the internet.",
      guide: 'reminds you to keep it when uninstalling or upgrading.',
      guideOther: 'removing the package',
      otherSystem: /apt|your desktop/,
    },
  ] as const;

  for (const system of systems) {
    test(`on ${system.platform}: the theme, removing the program, and restoring agree with the Snapshots card`, async ({ page }) => {
      const devhost = await startDevhost({ platform: system.platform });
      try {
        const settings = new SettingsModel(new ShellModel(page, devhost.url));
        await settings.open();
        await expect(settings.appearance.getByText(/^"System" follows/)).toHaveText(system.theme);
        await expect(settings.dataCard.locator('p', { hasText: /^Before you/ })).toHaveText(system.removal);
        await expect(settings.appearance).not.toContainText(system.otherSystem);
        await expect(settings.dataCard).not.toContainText(system.otherSystem);
        await expect(settings.updates).toContainText(system.clock);
        await expect(settings.updates).not.toContainText(system.otherSystem);

        // By hand or by the card, a restore keeps today's records first.
        await expect(settings.dataCard.locator('p', { hasText: /^To back up:/ })).toContainText(
          'To restore it: close the app, move tarnwick.db (and tarnwick.db-wal, if it is there) into another folder, so ' +
            'today\u2019s records are kept, then copy your backup into its place as tarnwick.db.',
        );
        await expect(settings.dataCard.locator('p', { hasText: /^Automatic snapshots:/ })).toContainText(
          'To restore one, use Restore in the Snapshots card below: the database as it is now is kept first as a snapshot ' +
            'of its own, so a restore can be undone.',
        );
        await expect(settings.snapshotsCard).toContainText('The database as it is now is kept first as a snapshot of its own');

        // The guide says the same of removing the program.
        await settings.shell.goTo('User Guide');
        const guide = page.getByRole('main').getByRole('region', { name: 'Settings' });
        await expect(guide).toContainText(system.guide);
        await expect(guide).not.toContainText(system.guideOther);
      } finally {
        await devhost.stop();
      }
    });
  }
});
