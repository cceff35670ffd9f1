// Only the main area scrolls: however far the wheel or the keyboard goes, and
// whatever a page brings into view, the header, the navigation and the footer
// stay where they are, and the document is never taller than the window.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { seedBusyShop } from './busy-shop';

test.use({ viewport: { width: 1100, height: 900 } });

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
});

/** How far the document scrolls and how tall it is, beside the window's height. */
const documentMeasure = (page: Page) =>
  page.evaluate(() => ({
    scrollTop: document.scrollingElement?.scrollTop ?? 0,
    height: document.documentElement.scrollHeight,
    window: window.innerHeight,
    headerTop: document.querySelector('header')!.getBoundingClientRect().top,
  }));

async function expectShellInPlace(page: Page, headerTop: number) {
  const measure = await documentMeasure(page);
  expect(measure.scrollTop).toBe(0);
  expect(measure.headerTop).toBe(headerTop);
  expect(measure.height).toBeLessThanOrEqual(measure.window);
}

for (const label of ['Findings', 'Independence & Objectivity', 'Staff & CPE']) {
  test(`${label}: the wheel past the last card and the End key leave the shell in place`, async ({ page, devhost, shell }) => {
    await seedBusyShop(devhost);
    await shell.open();
    const headerTop = (await documentMeasure(page)).headerTop;
    await shell.goTo(label);
    await expect(page.getByText('Loading…', { exact: true })).toHaveCount(0);
    const main = page.getByRole('main');
    // The page runs past the window: its own area has room to scroll.
    expect(await main.evaluate((element) => element.scrollHeight > element.clientHeight + 200)).toBe(true);
    await expectShellInPlace(page, headerTop);

    const box = (await main.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let turn = 0; turn < 12; turn += 1) await page.mouse.wheel(0, 4000);
    await expect.poll(() => main.evaluate((element) => element.scrollTop + element.clientHeight >= element.scrollHeight - 1)).toBe(true);
    await expectShellInPlace(page, headerTop);

    // End with the focus nowhere in particular, as after a click on the page's background.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('End');
    await page.keyboard.press('PageDown');
    await expectShellInPlace(page, headerTop);
    await expect(shell.themeToggle).toBeInViewport();
    await expect(shell.navEntry('Home')).toBeInViewport();
    await expect(shell.footer).toBeInViewport();
  });
}

test('a form opened below the fold comes into view in the main area, not by moving the shell', async ({ page, devhost, shell }) => {
  await seedBusyShop(devhost);
  await shell.open();
  const headerTop = (await documentMeasure(page)).headerTop;
  await shell.goTo('Monitoring');
  await page.getByRole('button', { name: '+ Record an inspection' }).click();
  await expect(page.getByRole('form', { name: 'Record an inspection' })).toBeInViewport();
  await expectShellInPlace(page, headerTop);
});
