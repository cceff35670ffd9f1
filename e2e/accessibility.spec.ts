// Every page against the WCAG 2.0 and 2.1 rules of levels A and AA, as axe-core
// checks them, with a small shop's records, in both themes.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { EVERY_PAGE, seedSmallShop } from './small-shop';

/** The rule, its impact and the first few elements of each violation, for a readable failure. */
async function violations(page: Page, where: string): Promise<string[]> {
  const results = await new AxeBuilder({ page }).withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']).analyze();
  return results.violations.map(
    (violation) =>
      `${where}: ${violation.id} (${violation.impact}) ${violation.nodes
        .slice(0, 3)
        .map((node) => node.target.join(' '))
        .join(' | ')}${violation.nodes.length > 3 ? ` and ${violation.nodes.length - 3} more` : ''}`,
  );
}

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
      found.push(...(await violations(page, label)));
      // The page's first "+ …" button opens its form: the form is checked too.
      const opener = page.getByRole('main').getByRole('button', { name: /^\+ / }).first();
      if ((await opener.count()) > 0 && (await opener.isEnabled())) {
        await opener.click();
        await expect(page.getByRole('main').getByRole('form').first()).toBeVisible();
        found.push(...(await violations(page, `${label}, its form open`)));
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
