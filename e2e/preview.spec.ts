// The browser preview: the same build opened from a plain web server, with no host.
import { test as base, expect } from '@playwright/test';
import { buildApp, PREVIEW_ORIGIN, serveFolder } from './harness/static-builds';
import { ShellModel } from './models/shell-model';

const test = base.extend<{ shell: ShellModel }, { appDir: string }>({
  appDir: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => use(await buildApp()),
    { scope: 'worker', timeout: 120_000 },
  ],
  shell: async ({ page, appDir }, use) => {
    await serveFolder(page, PREVIEW_ORIGIN, appDir);
    await use(new ShellModel(page, `${PREVIEW_ORIGIN}/`));
  },
});

test('says it is a preview, never asks for a host, and still navigates and toggles the theme', async ({ page, shell }) => {
  const hostCalls: string[] = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/ipc') hostCalls.push(request.url());
  });
  await page.emulateMedia({ colorScheme: 'light' });
  await shell.open();

  const banner = page.getByText('Browser preview \u2014 sample data only; nothing you enter here is saved.', { exact: true });
  await expect(banner).toBeVisible();
  await expect(banner).toHaveCSS('background-color', 'rgb(245, 168, 0)');
  await expect(banner).toHaveCSS('color', 'rgb(20, 45, 84)');
  await expect(shell.networkBanner).toHaveCount(0);

  await shell.goTo('Annual Evaluation');
  await expect(shell.pageHeading).toHaveText('Annual Evaluation');
  await shell.themeToggle.click();
  await expect(shell.root).toHaveAttribute('data-theme', 'dark');
  // The banner stays on top of every page.
  await expect(banner).toBeVisible();
  expect(hostCalls).toEqual([]);
});
