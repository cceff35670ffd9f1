// Start-up snapshots: restoring one from Settings, and the recovery page a
// damaged database opens on. Against the real test host and real files.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DATABASE, expect, test } from './fixtures';
import { hostClient } from './host-records';
import { answerCommands } from './host-replies';
import { SettingsModel } from './models/settings-model';
import { ShellModel } from './models/shell-model';
import { hostCommands } from '../ui/client/host-commands';
import { startDevhost, type RunningDevhost } from '../ui/tests/devhost';

const SNAPSHOT = 'tarnwick-1779000000.db'; // 17 May 2026

/**
 * A consistent copy of the database as it is now, where the start-up backup
 * puts its copies: made by the sqlite3 tool beside the host, as the page's
 * own SQL may not write files.
 */
async function snapshotNow(devhost: RunningDevhost, name = SNAPSHOT): Promise<string> {
  const folder = join(devhost.dataDir, 'backups');
  mkdirSync(folder, { recursive: true });
  const file = join(folder, name);
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  execFileSync('sqlite3', [join(devhost.dataDir, 'tarnwick.db'), `VACUUM INTO '${file.replaceAll("'", "''")}'`]);
  return file;
}

async function addStaff(devhost: RunningDevhost, ...names: string[]): Promise<void> {
  const client = hostClient(devhost);
  for (const name of names) {
    await client.createStaff({ displayName: name, email: `${name.split(' ')[0]!.toLowerCase()}@county.gov`, roles: ['Staff'] });
  }
}

test.beforeEach(async ({ page }) => {
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('restore from Settings', () => {
  test('brings the snapshot’s records back and keeps today’s as a snapshot of its own', async ({ page, devhost, shell }) => {
    await addStaff(devhost, 'Ann Before');
    await snapshotNow(devhost);
    await addStaff(devhost, 'Bea After', 'Cal After');
    writeFileSync(join(devhost.dataDir, 'backups', 'tarnwick-1779100000.db'), 'a copy that was damaged on disk');

    const settings = new SettingsModel(shell);
    await settings.open();
    await expect(settings.snapshots).toHaveCount(2);
    const damaged = settings.snapshots.nth(0);
    await expect(damaged).toContainText('Damaged \u2014 can\u2019t be restored');
    await expect(damaged.getByRole('button')).toHaveCount(0);
    const snapshot = settings.snapshots.nth(1);
    await expect(snapshot).toContainText('May 17, 2026');
    await expect(snapshot).toContainText('0 engagements \u00b7 0 findings \u00b7 1 staff');

    await snapshot.getByRole('button', { name: 'Restore', exact: true }).click();
    await snapshot.getByRole('button', { name: 'Click again to restore' }).click();
    // The interface reloads on the restored file and opens on Home.
    await expect(settings.snapshotsCard).toHaveCount(0);
    await shell.navigation.waitFor();
    await shell.goTo('Staff & CPE');
    await expect(page.getByRole('main')).toContainText('Ann Before');
    await expect(page.getByRole('main')).not.toContainText('Bea After');

    await shell.goTo('Settings');
    await expect(settings.snapshots).toHaveCount(3);
    const kept = settings.snapshots.nth(0);
    await expect(kept).toContainText('kept before a restore');
    await expect(kept).toContainText('3 staff');
    const keptName = readdirSync(join(devhost.dataDir, 'backups')).find((name) => name.includes('-before-restore'));
    expect(keptName).toMatch(/^tarnwick-\d{10}-before-restore\.db$/);
  });

  test('a failed restore says why and changes nothing', async ({ page, devhost, shell }) => {
    await addStaff(devhost, 'Ann Before');
    await snapshotNow(devhost);
    await addStaff(devhost, 'Bea After');
    const settings = new SettingsModel(shell);
    await settings.open();
    await answerCommands(page, (command) => command === hostCommands.restoreSnapshot, {
      error: 'database is locked',
    });
    await settings.snapshots.first().getByRole('button', { name: 'Restore', exact: true }).click();
    await settings.snapshots.first().getByRole('button', { name: 'Click again to restore' }).click();
    await expect(settings.snapshotsCard.getByRole('alert')).toHaveText('Restore failed: database is locked');
    await expect(settings.snapshots.first().getByRole('button', { name: 'Restore', exact: true })).toBeEnabled();
    const staff = await hostClient(devhost).listStaff();
    expect(staff.map((person) => person.displayName).sort()).toEqual(['Ann Before', 'Bea After']);
  });

  test('with no snapshots yet the card says when the first is taken', async ({ shell }) => {
    const settings = new SettingsModel(shell);
    await settings.open();
    await expect(settings.snapshotsCard).toContainText('No snapshots yet \u2014 one is taken every time the app starts.');
  });
});

test.describe('a damaged database at start', () => {
  let folder: string;
  test.beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), 'tessary-damaged-'));
  });
  test.afterEach(() => {
    rmSync(folder, { recursive: true, force: true });
  });

  test('opens on the recovery page, and restoring the newest intact snapshot opens the app on it', async ({ page }) => {
    const dataDir = join(folder, 'data');
    const first = await startDevhost({ dataDir });
    await addStaff(first, 'Ann Before', 'Bea Before');
    await snapshotNow(first);
    await addStaff(first, 'Cal Later');
    await first.stop();

    // One page in the middle of the file overwritten, as a failing disk leaves it.
    const file = join(dataDir, 'tarnwick.db');
    const bytes = readFileSync(file);
    bytes.fill(0x5a, 4096, 8192);
    writeFileSync(file, bytes);

    const devhost = await startDevhost({ dataDir });
    try {
      await page.goto(devhost.url);
      const recovery = page.getByRole('region', { name: 'Damaged database' });
      await expect(recovery.getByRole('heading')).toHaveText('The database file is damaged');
      await expect(recovery).toContainText(file);
      await expect(recovery).toContainText('What the check found');
      await expect(recovery).toContainText('0 engagements \u00b7 0 findings \u00b7 2 staff');
      await expect(page.getByRole('navigation', { name: 'Pages' })).toHaveCount(0);
      // Nothing has touched the file, and no copy of it became a snapshot.
      expect(readFileSync(file).equals(bytes)).toBe(true);
      expect(readdirSync(join(dataDir, 'backups'))).toEqual([SNAPSHOT]);

      await recovery.getByRole('button', { name: 'Restore this snapshot' }).click();
      await expect(recovery.getByRole('status')).toContainText('Restored.');
      const kept = readdirSync(dataDir).find((name) => /^tarnwick-damaged-\d+\.db$/.test(name));
      expect(kept).toBeDefined();
      expect(readFileSync(join(dataDir, kept!)).equals(bytes)).toBe(true);
      await expect(recovery.getByRole('status')).toContainText(kept!);

      await recovery.getByRole('button', { name: 'Open Brellwick Tessary' }).click();
      const shell = new ShellModel(page, devhost.url);
      await shell.navigation.waitFor();
      await shell.goTo('Staff & CPE');
      await expect(page.getByRole('main')).toContainText('Bea Before');
      await expect(page.getByRole('main')).not.toContainText('Cal Later');
    } finally {
      await devhost.stop();
    }
  });
});
