// Days typed as people type them: each way of writing a day is read as that
// day, and what is not a day is refused with a message, never taken for another.
import { expect, test } from './fixtures';
import { hostClient } from './host-records';
import { IndependenceModel } from './models/independence-model';

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
});

const CASES = [
  { typed: '2/28/2026', outcome: 'Received Feb 28, 2026' },
  { typed: '02282026', outcome: 'Received Feb 28, 2026' },
  { typed: '2026-02-28', outcome: 'Received Feb 28, 2026' },
  { typed: '02/30/2026', outcome: 'Couldn\u2019t record the affirmation: 02/30/2026 is not a valid date' },
  { typed: '2/28', outcome: 'Couldn\u2019t record the affirmation: the date is incomplete' },
  { typed: '', outcome: 'Couldn\u2019t record the affirmation: enter a date' },
];

test('an affirmation\u2019s date typed each way people write it', async ({ page, shell, devhost }) => {
  await hostClient(devhost).createStaff({ displayName: 'Ann Auditor', email: 'ann@county.gov', roles: ['Staff'] });
  const view = new IndependenceModel(shell);
  await view.open();
  for (const { typed, outcome } of CASES) {
    const row = view.affirmationRow('Ann Auditor');
    await row.getByRole('button', { name: '+ Record' }).click();
    const field = view.affirmationForm.getByLabel('Date received');
    await expect(field).toBeFocused();
    // Typed over the day the form offers, key by key.
    await page.keyboard.press('Backspace');
    await page.keyboard.type(typed);
    await page.keyboard.press('Enter');
    if (outcome.startsWith('Received')) {
      await expect(row).toContainText(outcome);
      await row.getByRole('button', { name: 'Remove', exact: true }).click();
      await row.getByRole('button', { name: 'Remove this record?', exact: true }).click();
      await expect(row.getByRole('button', { name: '+ Record' })).toBeVisible();
    } else {
      await expect(view.affirmationsError).toHaveText(outcome);
      await page.keyboard.press('Escape');
      await expect(view.affirmationForm).toHaveCount(0);
    }
  }
});
