// Typing not yet saved is never dropped without a word: the window asks in the
// page itself before leaving a page holding it.
import type { Locator } from '@playwright/test';
import { axeViolations } from './axe';
import { expect, test } from './fixtures';
import { day, hostClient } from './host-records';
import { DiscardQuestionModel } from './models/discard-question-model';
import type { ShellModel } from './models/shell-model';

test.beforeEach(async ({ page, devhost }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
  const client = hostClient(devhost);
  const dana = await client.createStaff({ displayName: 'Dana Whitcombe', email: 'dana@calder.example', roles: ['CAE'] });
  await client.createCpeEvent(dana.id, { eventDate: day('2026-02-10'), topic: 'Yellow Book 2024', hours: 8, category: 'Government' });
  await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
});

interface FormCase {
  page: string;
  opener: string;
  form: (main: Locator) => Locator;
  /** Types into the open form. */
  type: (form: Locator) => Promise<void>;
  question: string;
}

const forms: FormCase[] = [
  {
    page: 'Findings',
    opener: '+ Add finding',
    form: (main) => main.getByRole('form', { name: 'New finding' }),
    type: async (form) => {
      await form.getByLabel('Title').fill('Unreconciled deposits');
      await form.getByRole('textbox', { name: 'Condition', exact: true }).fill('Deposits not reconciled in March.');
    },
    question: 'Discard the finding you were writing?',
  },
  {
    page: 'Staff & CPE',
    opener: '+ Log CPE',
    form: (main) => main.getByRole('form', { name: /^Logging CPE for / }),
    type: (form) => form.getByLabel('Topic').fill('Ethics refresher'),
    question: 'Discard the CPE entry you were writing?',
  },
  {
    page: 'Monitoring',
    opener: '+ Record an inspection',
    form: (main) => main.getByRole('form', { name: 'Record an inspection' }),
    type: (form) => form.getByLabel('Inspector').fill('Priya Natarajan'),
    question: 'Discard the inspection you were writing?',
  },
];

async function openForm(shell: ShellModel, entry: FormCase): Promise<Locator> {
  const main = shell.page.getByRole('main');
  await shell.goTo(entry.page);
  await main.getByRole('button', { name: entry.opener, exact: true }).click();
  const form = entry.form(main);
  await expect(form).toBeVisible();
  return form;
}

for (const entry of forms) {
  test(`${entry.page}: leaving typing asks first; Escape and "Keep writing" keep it, "Discard" leaves`, async ({ page, shell }) => {
    const question = new DiscardQuestionModel(page);
    await shell.open();
    const form = await openForm(shell, entry);
    await entry.type(form);
    const typed = await form.locator('input[type="text"], textarea').evaluateAll((fields) => fields.map((field) => (field as HTMLInputElement).value));

    await shell.navEntry('Home').click();
    await expect(question.dialog).toBeVisible();
    await expect(question.dialog).toHaveAccessibleName(entry.question);
    // The answer that loses nothing has the focus; Escape gives the same answer.
    await expect(question.keepWriting).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(question.dialog).toHaveCount(0);
    await expect(shell.currentEntry).toHaveText(entry.page);
    await expect(shell.navEntry('Home')).toBeFocused();
    expect(await form.locator('input[type="text"], textarea').evaluateAll((fields) => fields.map((field) => (field as HTMLInputElement).value))).toEqual(typed);

    await shell.navEntry('Home').click();
    await question.keepWriting.click();
    await expect(shell.currentEntry).toHaveText(entry.page);
    await expect(form).toBeVisible();

    await shell.navEntry('Home').click();
    await question.discard.click();
    await expect(shell.pageHeading).toHaveText('Your audit organization');
    // Nothing typed is held any more: coming back and leaving again asks nothing.
    await shell.goTo(entry.page);
    await expect(entry.form(page.getByRole('main'))).toHaveCount(0);
    await shell.navEntry('Home').click();
    await expect(shell.pageHeading).toHaveText('Your audit organization');
    await expect(question.dialog).toHaveCount(0);
  });
}

test('a form opened but not typed into, or saved, is left without a question', async ({ page, shell }) => {
  const question = new DiscardQuestionModel(page);
  await shell.open();
  await openForm(shell, forms[0]!);
  // A choice from a list is not typing.
  await page.getByRole('main').getByLabel('Severity').selectOption('High');
  await shell.navEntry('Engagements').click();
  await expect(shell.pageHeading).toHaveText('Engagements');

  const form = await openForm(shell, forms[0]!);
  await forms[0]!.type(form);
  await form.getByRole('button', { name: 'Save finding' }).click();
  await expect(form).toHaveCount(0);
  await shell.navEntry('Engagements').click();
  await expect(shell.pageHeading).toHaveText('Engagements');
  await expect(question.dialog).toHaveCount(0);
});

test('the audit-year switch keeps the page, so it asks nothing: a new activity follows the year', async ({ page, shell }) => {
  const question = new DiscardQuestionModel(page);
  await shell.open();
  await shell.goTo('Quality Plan');
  await page.getByRole('main').getByRole('button', { name: 'or add your own activity' }).click();
  const form = page.getByRole('main').getByRole('form', { name: 'Add a 2026 plan activity' });
  await form.getByLabel('Activity').fill('Inspect the Parks audit');
  await shell.auditYear.selectOption('2025');
  await expect(shell.auditYear).toHaveValue('2025');
  await expect(question.dialog).toHaveCount(0);
  const moved = page.getByRole('main').getByRole('form', { name: 'Add a 2025 plan activity' });
  await expect(moved.getByLabel('Activity')).toHaveValue('Inspect the Parks audit');
});

test('the question by keyboard alone, and axe finds nothing in either theme', async ({ page, shell }) => {
  const question = new DiscardQuestionModel(page);
  await shell.open();
  const form = await openForm(shell, forms[0]!);
  await forms[0]!.type(form);
  await shell.navEntry('Home').focus();
  await page.keyboard.press('Enter');
  await expect(question.keepWriting).toBeFocused();
  // The rest of the window is out of reach while the question shows.
  await page.keyboard.press('Shift+Tab');
  await expect(question.discard).toBeFocused();
  const violations: string[] = [];
  for (const scheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await expect(shell.root).toHaveAttribute('data-theme', scheme);
    violations.push(...(await axeViolations(page, `discard question, ${scheme}`)));
  }
  expect(violations).toEqual([]);
  await page.keyboard.press('Enter');
  await expect(shell.pageHeading).toHaveText('Your audit organization');
});

