// The Windows installer under Wine, as IT runs it: a silent per-user install
// with its shortcuts and its "Apps & features" entry, the installed program
// serving the interface, and a silent uninstall that leaves the records.
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from '@playwright/test';
import { createPrefix, runWindows, startApp, waitForWine, WINDOWS_INSTALLER, type WinePrefix } from './wine-app';

const PRODUCT = 'Brellwick Tessary';
const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.brellwick.localedition';

/** The target a shell link (.lnk) points to: its LinkInfo's local base path. */
function linkTarget(file: string): string {
  const link = readFileSync(file);
  const flags = link.readUInt32LE(0x14);
  let at = 0x4c;
  if (flags & 0x1) at += 2 + link.readUInt16LE(at); // the target's ID list
  if (!(flags & 0x2)) throw new Error(`${file} has no link info`);
  const localBasePath = at + link.readUInt32LE(at + 16);
  return link.toString('latin1', localBasePath, link.indexOf(0, localBasePath));
}

async function registry(prefix: WinePrefix, key: string): Promise<string> {
  try {
    return await runWindows(prefix, 'reg', ['query', key]);
  } catch {
    return '';
  }
}

let prefix: WinePrefix;

test.beforeAll(async () => {
  prefix = await createPrefix();
});

test.afterAll(() => {
  rmSync(join(prefix.dir, '..'), { recursive: true, force: true });
});

test('installs silently for the user, runs, and uninstalls silently keeping the records', async ({ page }) => {
  await runWindows(prefix, WINDOWS_INSTALLER, ['/S']);
  await waitForWine(prefix.env);

  const installed = join(prefix.profile, 'AppData', 'Local', 'Programs', PRODUCT);
  const windowsInstalled = `C:\\users\\${prefix.profile.split('/').pop()}\\AppData\\Local\\Programs\\${PRODUCT}`;
  for (const name of ['tessary.exe', 'tessary.ico', 'uninstall.exe']) expect(existsSync(join(installed, name)), name).toBe(true);
  const startMenu = join(prefix.profile, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', `${PRODUCT}.lnk`);
  const desktop = join(prefix.profile, 'Desktop', `${PRODUCT}.lnk`);
  expect(linkTarget(startMenu)).toBe(`${windowsInstalled}\\tessary.exe`);
  expect(linkTarget(desktop)).toBe(`${windowsInstalled}\\tessary.exe`);
  const entry = await registry(prefix, UNINSTALL_KEY);
  expect(entry).toMatch(/DisplayName\s+REG_SZ\s+Brellwick Tessary/);
  expect(entry).toMatch(/DisplayVersion\s+REG_SZ\s+1\.8\.0/);
  expect(entry).toContain(`QuietUninstallString    REG_SZ    "${windowsInstalled}\\uninstall.exe" /S`);

  // The installed copy serves the interface and makes the user's database.
  const app = await startApp(prefix, join(installed, 'tessary.exe'));
  await page.goto(app.launchUrl);
  await expect(page.getByRole('navigation', { name: 'Pages' })).toBeVisible();
  await page.close();
  expect(await app.exited).toBe(0);
  const database = join(prefix.dataDir, 'tarnwick.db');
  expect(existsSync(database)).toBe(true);

  await runWindows(prefix, join(installed, 'uninstall.exe'), ['/S']);
  await waitForWine(prefix.env);
  expect(existsSync(join(installed, 'tessary.exe'))).toBe(false);
  expect(existsSync(startMenu)).toBe(false);
  expect(existsSync(desktop)).toBe(false);
  expect(await registry(prefix, UNINSTALL_KEY)).toBe('');
  // The records belong to the user, not to this copy of the program.
  expect(existsSync(database)).toBe(true);
});
