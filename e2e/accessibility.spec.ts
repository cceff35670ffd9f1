// Every page against the WCAG 2.0 and 2.1 rules of levels A and AA, as axe-core
// checks them, with a small shop's records, in both themes.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { axeViolations } from './axe';
import { expect, test } from './fixtures';
import { EVERY_PAGE, seedSmallShop } from './small-shop';

for (const theme of ['light', 'dark'] as const) {
  test(`every page in the ${theme} theme meets WCAG 2.1 AA as axe checks it`, async ({ page, devhost, shell }) => {
    test.setTimeout(120_000);
    await seedSmallShop(devhost);
    await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
    await page.emulateMedia({ colorScheme: theme });
    await shell.open();
    await expect(shell.root).toHaveAttribute('data-theme', theme);
    const found: string[] = [];
    for (const label of EVERY_PAGE) {
      await shell.goTo(label);
      await expect(shell.currentEntry).toHaveText(label);
      await expect(page.getByText('Loading…', { exact: true })).toHaveCount(0);
      found.push(...(await axeViolations(page, label)));
      // The page's first "+ …" button opens its form: the form is checked too.
      const opener = page.getByRole('main').getByRole('button', { name: /^\+ / }).first();
      if ((await opener.count()) > 0 && (await opener.isEnabled())) {
        await opener.click();
        await expect(page.getByRole('main').getByRole('form').first()).toBeVisible();
        found.push(...(await axeViolations(page, `${label}, its form open`)));
      }
    }
    expect(found).toEqual([]);
  });
}

// Paper is always printed in the light colours; its text must read there too.
test('the printed packet and the pages that print meet the contrast rule in print media', async ({ page, devhost, shell }) => {
  await seedSmallShop(devhost);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'dark' });
  await shell.open();
  const found: string[] = [];
  for (const label of ['Peer Review Packet', 'Independence & Objectivity', 'Annual Evaluation'] as const) {
    await shell.goTo(label);
    await expect(page.getByText('Loading…', { exact: true })).toHaveCount(0);
    await page.emulateMedia({ media: 'print', colorScheme: 'dark' });
    const results = await new AxeBuilder({ page }).withRules(['color-contrast']).analyze();
    found.push(...results.violations.flatMap((violation) => violation.nodes.map((node) => `${label}: ${node.target.join(' ')}`)));
    await page.emulateMedia({ media: 'screen', colorScheme: 'dark' });
  }
  expect(found).toEqual([]);
});

/** The contrast of an element's edge (after its opacity) against what it sits on. */
async function edgeContrast(page: Page, selector: string): Promise<number> {
  return page.locator(selector).first().evaluate((element) => {
    const rgb = (text: string) => (text.match(/[\d.]+/g) ?? []).map(Number);
    const behind = (start: Element | null): number[] => {
      for (let node = start; node; node = node.parentElement) {
        const [r = 0, g = 0, b = 0, a = 1] = rgb(getComputedStyle(node).backgroundColor);
        if (a > 0) return [r, g, b];
      }
      return [255, 255, 255];
    };
    const under = behind(element.parentElement);
    const style = getComputedStyle(element);
    const opacity = Number(style.opacity);
    const edge = rgb(style.borderTopColor)
      .slice(0, 3)
      .map((value, i) => value * opacity + (under[i] ?? 0) * (1 - opacity));
    const luminance = (colour: number[]) => {
      const [r = 0, g = 0, b = 0] = colour.map((value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [one, other] = [luminance(edge), luminance(under)];
    return (Math.max(one, other) + 0.05) / (Math.min(one, other) + 0.05);
  });
}

test('in the dark theme a chosen filter chip and an unavailable sign button still show their shape', async ({ page, shell }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'dark' });
  await shell.open();
  await shell.goTo('Monitoring');
  await expect(page.getByRole('button', { name: 'All', pressed: true })).toBeVisible();
  expect(await edgeContrast(page, '.monitoring-chip-chosen')).toBeGreaterThanOrEqual(3);
  await shell.goTo('Annual Evaluation');
  await page.getByRole('button', { name: 'Start evaluation for FY2026' }).click();
  await expect(page.getByRole('button', { name: 'Sign & lock evaluation' })).toBeDisabled();
  // Unavailable controls are exempt from the 3:1 rule; 2:1 keeps the button findable.
  expect(await edgeContrast(page, '.orv-button-primary:disabled')).toBeGreaterThanOrEqual(2);
});
