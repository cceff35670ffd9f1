import { expect, test } from './fixtures';

test('the guide shows the cycle, a card per page and the closing line', async ({ page, shell }) => {
  await shell.open();
  await shell.goTo('User Guide');
  const main = page.getByRole('main');
  await expect(shell.pageHeading).toHaveText('User Guide');
  await expect(main.getByText(/^Brellwick keeps your shop/)).toHaveText(
    'Brellwick keeps your shop\u2019s Yellow Book quality management in one place \u2014 offline, on this machine. A typical cycle runs top to bottom through the sidebar.',
  );
  const cycle = main.getByRole('region', { name: 'The cycle' }).getByRole('listitem');
  await expect(cycle).toHaveCount(12);
  await expect(cycle.nth(2)).toHaveText(/^Independence & Objectivity \u2014 before fieldwork/);
  await expect(main.getByRole('heading', { level: 2 })).toHaveCount(13);
  await expect(main.getByText('Everything you enter is saved locally on this machine. Provided by Brellwick.')).toHaveCSS(
    'text-align',
    'center',
  );
  await expect(main.locator('.orv-page')).toHaveCSS('max-width', '760px');
});
