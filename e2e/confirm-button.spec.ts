// ConfirmButton in a real browser, on a harness page of its own: no page of
// the app uses it yet, and the app's build must not carry test-only routes.
import { test as base, expect } from '@playwright/test';
import { buildConfirmHarness, HARNESS_ORIGIN, serveFolder } from './harness/static-builds';

const test = base.extend<{}, { harnessDir: string }>({
  harnessDir: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => use(await buildConfirmHarness()),
    { scope: 'worker', timeout: 60_000 },
  ],
});

const RED = 'rgb(179, 53, 40)';

test.beforeEach(async ({ page, harnessDir }) => {
  await serveFolder(page, HARNESS_ORIGIN, harnessDir);
  await page.clock.install({ time: new Date('2030-01-07T09:00:00') });
  await page.goto(`${HARNESS_ORIGIN}/`);
  // Paused, time moves only when a test says so.
  await page.clock.pauseAt(new Date('2030-01-07T09:00:10'));
});

test('the first click only arms it; the second runs the action once and disarms', async ({ page }) => {
  const button = page.getByRole('button', { name: 'Delete' });
  const runs = page.getByLabel('Runs');
  await expect(button).toHaveCSS('color', RED);
  await expect(button).toHaveCSS('background-color', 'rgb(255, 255, 255)');
  await expect(button).toHaveCSS('border-top-color', 'rgb(240, 201, 196)');

  await button.click();
  await expect(button).toHaveText('Delete?');
  await expect(button).toHaveCSS('background-color', RED);
  await expect(button).toHaveCSS('color', 'rgb(255, 255, 255)');
  await expect(runs).toHaveText('0');

  await button.click();
  await expect(button).toHaveText('Delete');
  await expect(runs).toHaveText('1');
});

test('left alone it disarms 4 seconds after arming, and a later click only arms it again', async ({ page }) => {
  const button = page.getByRole('button', { name: /^Delete\??$/ });
  await button.click();
  await page.clock.runFor(3_999);
  await expect(button).toHaveText('Delete?');
  await page.clock.runFor(1);
  await expect(button).toHaveText('Delete');

  await button.click();
  await expect(button).toHaveText('Delete?');
  await expect(page.getByLabel('Runs')).toHaveText('0');
});

test('each arming gets a full 4 seconds of its own', async ({ page }) => {
  const button = page.getByRole('button', { name: /^Delete\??$/ });
  await button.click();
  await page.clock.runFor(3_000);
  await button.click();
  await expect(page.getByLabel('Runs')).toHaveText('1');
  await button.click();
  // The first arming's timer would have ended at 4 s.
  await page.clock.runFor(2_000);
  await expect(button).toHaveText('Delete?');
  await page.clock.runFor(2_000);
  await expect(button).toHaveText('Delete');
});

test('unmounted while armed, it comes back unarmed and nothing runs', async ({ page }) => {
  const button = page.getByRole('button', { name: /^Delete\??$/ });
  await button.click();
  await page.getByRole('button', { name: 'Mount or unmount' }).click();
  await expect(button).toHaveCount(0);
  await page.clock.runFor(5_000);
  await page.getByRole('button', { name: 'Mount or unmount' }).click();
  await expect(button).toHaveText('Delete');
  await expect(page.getByLabel('Runs')).toHaveText('0');
});

test('disabled, it shows a not-allowed cursor and ignores clicks', async ({ page }) => {
  const button = page.getByRole('button', { name: 'Remove' });
  await expect(button).toBeDisabled();
  await expect(button).toHaveCSS('cursor', 'not-allowed');
  await button.click({ force: true });
  await button.click({ force: true });
  await expect(button).toHaveText('Remove');
  await expect(page.getByLabel('Runs')).toHaveText('0');
});

test('a dense row can pass a smaller padding and font', async ({ page }) => {
  const button = page.getByRole('button', { name: 'Drop' });
  await expect(button).toHaveCSS('font-size', '11px');
  await expect(button).toHaveCSS('padding-top', '2px');
  await button.click();
  await expect(button).toHaveText('Drop?');
  await expect(button).toHaveCSS('font-size', '11px');
});

test('by keyboard: Enter arms, the arming is announced, Escape takes it back, Enter twice runs it', async ({ page }) => {
  const button = page.getByRole('button', { name: 'Delete' });
  const runs = page.getByLabel('Runs');
  await button.focus();
  await page.keyboard.press('Enter');
  await expect(button).toHaveText('Delete?');
  await expect(page.getByText('Delete? Press again to confirm, or Escape to keep it.')).toHaveAttribute('aria-live', 'polite');
  await page.keyboard.press('Escape');
  await expect(button).toHaveText('Delete');
  await expect(button).toBeFocused();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await expect(runs).toHaveText('1');
});
