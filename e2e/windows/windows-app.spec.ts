// The Windows program as a shop meets it, under Wine: it starts, migrates its
// database in %APPDATA%, shows the interface through its loopback server,
// keeps records and attached files, exports (the packet with its files too) and prints, recovers a damaged file, refuses
// strangers, and ends when its window goes.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { test as base, expect, type Page } from '@playwright/test';
import { AttachmentsModel } from '../models/attachments-model';
import { ShellModel } from '../models/shell-model';
import { SettingsModel } from '../models/settings-model';
import { StaffModel } from '../models/staff-model';
import { createPrefix, startApp, type RunningApp, type WinePrefix } from './wine-app';

const TODAY = new Date('2026-05-20T12:00:00');

const test = base.extend<{ app: RunningApp }, { prefix: WinePrefix }>({
  prefix: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const prefix = await createPrefix();
      await use(prefix);
      rmSync(join(prefix.dir, '..'), { recursive: true, force: true });
    },
    { scope: 'worker' },
  ],
  // Every test starts on no data at all, as a new install does.
  app: async ({ prefix }, use) => {
    rmSync(prefix.dataDir, { recursive: true, force: true });
    const app = await startApp(prefix);
    try {
      await use(app);
    } finally {
      await app.kill();
    }
  },
});

/** Opens the one-time address; the page lands on the interface itself. */
async function launch(page: Page, app: RunningApp): Promise<ShellModel> {
  await page.goto(app.launchUrl);
  await expect(page).toHaveURL(`${app.origin}/`);
  const shell = new ShellModel(page, `${app.origin}/`);
  await shell.navigation.waitFor();
  return shell;
}

/** Closes the page and waits for the program to end on its own. */
async function closeWindow(page: Page, app: RunningApp): Promise<number | null> {
  await page.close();
  return app.exited;
}

/** One SQL answer read straight from a database file with the sqlite3 tool. */
function sqlite(file: string, query: string): string {
  return execFileSync('sqlite3', [file, query], { encoding: 'utf8' }).trim();
}

interface Reply {
  status: number;
  body: string;
}

function get(port: number, path: string, headers: Record<string, string>): Promise<Reply> {
  return new Promise((resolve, reject) => {
    const sent = request({ host: '127.0.0.1', port, path, method: path === '/ipc' ? 'POST' : 'GET', headers }, (reply) => {
      let body = '';
      reply.on('data', (chunk: Buffer) => (body += chunk.toString()));
      reply.on('end', () => resolve({ status: reply.statusCode ?? 0, body }));
    });
    sent.on('error', reject);
    if (path === '/ipc') sent.write(JSON.stringify({ cmd: 'plugin:app|version', args: {} }));
    sent.end();
  });
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test('starts on a new install, migrates tarnwick.db in AppData, and ends when its window closes', async ({ page, app, prefix }) => {
  const shell = await launch(page, app);
  await expect(shell.pageHeading).toHaveText('Your audit organization');
  await expect(shell.previewBanner).toHaveCount(0);
  // The data folder is on the local disk: the check is made, and no warning shows.
  await expect(shell.networkCheck).toHaveAttribute('data-network-check', 'done');
  await expect(shell.networkBanner).toHaveCount(0);

  expect(await closeWindow(page, app)).toBe(0);
  const database = join(prefix.dataDir, 'tarnwick.db');
  // Every migration the program carries, counted from its source.
  const migrations = readdirSync(new URL('../../storage/migrations/', import.meta.url)).filter((name) => name.endsWith('.sql'));
  expect(sqlite(database, 'SELECT count(*) FROM _schema_migrations')).toBe(String(migrations.length));
  expect(sqlite(database, 'PRAGMA journal_mode')).toBe('wal');
});

test('keeps staff and CPE, exports the CPE log to a CSV download, and prints to PDF', async ({ page, app }) => {
  const shell = await launch(page, app);
  const staff = new StaffModel(shell);
  await shell.goTo('Staff & CPE');
  await staff.addStaff('Zoë Ørsted', 'zoe@county.gov', 'Staff');
  await staff.logCpe({ date: '2026-03-02', hours: '8', category: 'Government', topic: 'Yellow Book update' });
  await expect(staff.entryRow('Yellow Book update')).toHaveCount(1);

  // Read back after a reload: the record is in the database, not in the page.
  await page.reload();
  await shell.goTo('Staff & CPE');
  await expect(staff.card('Zoë Ørsted')).toHaveCount(1);

  const settings = new SettingsModel(shell);
  await shell.goTo('Settings');
  const download = page.waitForEvent('download');
  await settings.exportButton('CPE log').click();
  await expect(settings.exportMessage).toHaveText('Exported 1 CPE row to your Downloads.');
  expect((await download).suggestedFilename()).toBe('brellwick-cpe-2026-05-20.csv');
  const csv = readFileSync((await (await download).path())!, 'utf8');
  expect(csv).toContain('Zoë Ørsted,zoe@county.gov,Staff,,2026-03-02,Yellow Book update,8.00,Government,,');

  await shell.goTo('Peer Review Packet');
  await expect(page.getByRole('main')).toContainText('Zoë Ørsted');
  const pdf = test.info().outputPath('packet.pdf');
  writeFileSync(pdf, await page.pdf({ format: 'Letter' }));
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  expect(text).toContain('Zoë Ørsted');
});

test('keeps an attached certificate in attachments.db beside the records, lists it in the packet, and backs its bytes up', async ({ page, app, prefix }) => {
  const shell = await launch(page, app);
  const staff = new StaffModel(shell);
  await shell.goTo('Staff & CPE');
  await staff.addStaff('Zoë Ørsted', 'zoe@county.gov', 'Staff');
  await staff.logCpe({ date: '2026-03-02', hours: '8', category: 'Government', topic: 'Yellow Book update' });
  const files = new AttachmentsModel(page);
  const entry = 'CPE entry Yellow Book update, 3/2/2026';
  const certificate = Buffer.from('%PDF-1.4\n% Certificate of completion: Yellow Book update, 8 hours.\n%%EOF\n');
  const digest = createHash('sha256').update(certificate).digest('hex');
  await files.attach(entry, [{ name: 'Yellow Book certificate.pdf', mimeType: 'application/pdf', buffer: certificate }]);
  await expect(files.names(entry)).toHaveText(['Yellow Book certificate.pdf']);

  await shell.goTo('Peer Review Packet');
  await expect(page.getByRole('main')).toContainText('Yellow Book certificate.pdf');
  await expect(page.getByRole('main')).toContainText(digest.match(/.{8}/g)!.join(' '));

  // Exported with the packet: Edge prints through its own dialog, so the files go to Downloads
  // and the dialog opens for the packet to be saved beside them.
  await page.evaluate(() => {
    const titles: string[] = [];
    (window as unknown as { printedTitles: string[] }).printedTitles = titles;
    window.print = () => titles.push(document.title);
  });
  await expect(page.locator('#packet .packet-digest')).toHaveText(/^Content digest/);
  await page.getByRole('button', { name: 'Export packet with attachments' }).click();
  const status = page.locator('.packet-export-status');
  await expect(status).toHaveText(/^The 1 attached file and SHA256SUMS\.txt are in C:\\users\\.+\\Downloads\\Peer Review Packet .+\. Save the packet there too/);
  const folder = (await status.textContent())!.match(/are in C:\\(.+)\. Save/)![1]!.split('\\');
  const exported = join(prefix.dir, 'drive_c', ...folder);
  expect(readdirSync(exported).sort()).toEqual(['01 Yellow Book certificate.pdf', 'SHA256SUMS.txt']);
  expect(readFileSync(join(exported, '01 Yellow Book certificate.pdf'))).toEqual(certificate);
  expect(readFileSync(join(exported, 'SHA256SUMS.txt'), 'utf8')).toBe(`${digest}  01 Yellow Book certificate.pdf\n`);
  await expect.poll(() => page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles)).toHaveLength(1);
  expect(await closeWindow(page, app)).toBe(0);

  // The description with the records, the bytes in their own file beside them.
  expect(sqlite(join(prefix.dataDir, 'tarnwick.db'), "SELECT file_name || '|' || size || '|' || sha256 FROM attachment")).toBe(
    `Yellow Book certificate.pdf|${certificate.length}|${digest}`,
  );
  expect(sqlite(join(prefix.dataDir, 'attachments.db'), 'SELECT sha256 FROM stored')).toBe(digest);
  // The next start copies the new bytes into the backups once, beside the records' snapshot,
  // while it already serves; it says when the copy is done.
  const second = await startApp(prefix);
  await expect.poll(() => second.errors(), { timeout: 60_000 }).toContain('startup backup: 1 attached file(s) backed up');
  await second.kill();
  expect(sqlite(join(prefix.dataDir, 'backups', 'attachments.db'), 'SELECT sha256 FROM stored')).toBe(digest);
});

test('refuses a request without the session, from another site, or for another host name', async ({ page, app, context }) => {
  await launch(page, app);
  const [session] = await context.cookies(app.origin);
  expect(session).toMatchObject({ name: 'tessary_session', httpOnly: true, sameSite: 'Strict' });
  expect(page.url()).not.toContain(session!.value);
  const cookie = `${session!.name}=${session!.value}`;
  const ours = `127.0.0.1:${app.port}`;

  expect((await get(app.port, '/ipc', { Host: ours, Cookie: cookie })).body).toBe('{"ok":"1.8.0"}');
  const refused: Array<[string, string, Record<string, string>, number]> = [
    ['no session', '/ipc', { Host: ours }, 401],
    ['a wrong session', '/ipc', { Host: ours, Cookie: `${session!.name}=${'0'.repeat(64)}` }, 401],
    ['no session, for a page', '/', { Host: ours }, 401],
    ['a page of another site', '/ipc', { Host: ours, Cookie: cookie, Origin: 'http://evil.example' }, 403],
    ['a DNS-rebinding name', '/ipc', { Host: `evil.example:${app.port}`, Cookie: cookie }, 403],
    ['the launch address a second time', new URL(app.launchUrl).pathname, { Host: ours }, 403],
  ];
  for (const [what, path, headers, status] of refused) {
    expect((await get(app.port, path, headers)).status, what).toBe(status);
  }
});

test('a second start backs the database up into backups, and a damaged file opens on the recovery page', async ({ page, prefix, app }) => {
  const shell = await launch(page, app);
  const staff = new StaffModel(shell);
  await shell.goTo('Staff & CPE');
  await staff.addStaff('Ann Before', 'ann@county.gov', 'Staff');
  expect(await closeWindow(page, app)).toBe(0);

  const second = await startApp(prefix);
  const backups = join(prefix.dataDir, 'backups');
  const copies = readdirSync(backups).filter((name) => /^tarnwick-\d+\.db$/.test(name));
  expect(copies).toHaveLength(1);
  expect(sqlite(join(backups, copies[0]!), 'SELECT display_name FROM staff')).toBe('Ann Before');
  await second.kill();

  // A page in the middle of the file overwritten, as a failing disk leaves it.
  const file = join(prefix.dataDir, 'tarnwick.db');
  for (const companion of ['-wal', '-shm']) rmSync(file + companion, { force: true });
  const bytes = readFileSync(file);
  bytes.fill(0x5a, 4096, 8192);
  writeFileSync(file, bytes);

  const third = await startApp(prefix);
  try {
    const page2 = await page.context().newPage();
    await page2.goto(third.launchUrl);
    const recovery = page2.getByRole('region', { name: 'Damaged database' });
    await expect(recovery.getByRole('heading')).toHaveText('The database file is damaged');
    await expect(recovery).toContainText('com.brellwick.localedition\\tarnwick.db');
    await recovery.getByRole('button', { name: 'Restore this snapshot' }).click();
    await expect(recovery.getByRole('status')).toContainText('Restored.');
    expect(readdirSync(prefix.dataDir).some((name) => /^tarnwick-damaged-\d+\.db$/.test(name))).toBe(true);
    await recovery.getByRole('button', { name: 'Open Brellwick Tessary' }).click();
    const again = new ShellModel(page2, `${third.origin}/`);
    await again.navigation.waitFor();
    await again.goTo('Staff & CPE');
    await expect(page2.getByRole('main')).toContainText('Ann Before');
  } finally {
    await third.kill();
  }
  expect(existsSync(file)).toBe(true);
});
