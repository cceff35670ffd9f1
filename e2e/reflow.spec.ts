// At 200 % zoom the smallest window (880 × 540) leaves 440 × 270 CSS pixels: every
// page must still fit its width, so nobody scrolls sideways to read a line.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { EVERY_PAGE, seedSmallShop } from './small-shop';

test.use({ viewport: { width: 440, height: 270 } });

/** The elements that reach past the right edge of the window, for a readable failure. */
async function overflowing(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const limit = document.documentElement.clientWidth + 1;
    const found: string[] = [];
    for (const element of Array.from(document.querySelectorAll('body *'))) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.right <= limit) continue;
      // Inside a region that scrolls on its own (a wide table), the page itself stays
      // put; the main area scrolling sideways is what must not happen.
      let scroller = element.parentElement;
      let contained = false;
      while (scroller && scroller !== document.body && scroller.tagName !== 'MAIN') {
        const style = getComputedStyle(scroller);
        if (/(auto|scroll)/.test(style.overflowX) && scroller.getBoundingClientRect().right <= limit) {
          contained = true;
          break;
        }
        scroller = scroller.parentElement;
      }
      if (contained) continue;
      const name = `${element.tagName.toLowerCase()}${element.className ? `.${String(element.className).split(' ').join('.')}` : ''}`;
      found.push(`${name} reaches ${Math.round(box.right)}px`);
    }
    return found.slice(0, 4);
  });
}

test('every page fits the smallest window at 200 % zoom without sideways scrolling', async ({ page, devhost, shell }) => {
  test.setTimeout(120_000);
  await seedSmallShop(devhost);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await shell.open();
  // The header wraps rather than drawing its tools over the product's name.
  const brand = await page.getByRole('banner').locator('.orv-brand').boundingBox();
  const tools = await page.getByRole('banner').locator('.orv-header-tools').boundingBox();
  expect(brand && tools && (tools.y >= brand.y + brand.height || tools.x >= brand.x + brand.width)).toBe(true);
  const found: string[] = [];
  for (const label of EVERY_PAGE) {
    await shell.goTo(label);
    await expect(shell.pageHeading).toBeVisible();
    await expect(page.getByText('Loading…', { exact: true })).toHaveCount(0);
    found.push(...(await overflowing(page)).map((line) => `${label}: ${line}`));
    const opener = page.getByRole('main').getByRole('button', { name: /^\+ / }).first();
    if ((await opener.count()) > 0 && (await opener.isEnabled())) {
      await opener.click();
      await expect(page.getByRole('main').getByRole('form').first()).toBeVisible();
      found.push(...(await overflowing(page)).map((line) => `${label}, its form open: ${line}`));
    }
  }
  expect(found).toEqual([]);
});

test('in the narrow window a page chosen from the folded list hands the focus to its heading', async ({ page, shell }) => {
  await shell.open();
  const unfold = shell.navigation.getByRole('button', { name: /^Pages: /, expanded: false });
  await unfold.focus();
  await page.keyboard.press('Enter');
  await shell.navEntry('Engagements').focus();
  await page.keyboard.press('Enter');
  await expect(shell.pageHeading).toHaveText('Engagements');
  await expect(shell.pageHeading).toBeFocused();
  await expect(shell.pageHeading).toBeInViewport();
});
