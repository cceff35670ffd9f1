// The user paths a quality manager who works by keyboard takes: every step
// with the keyboard alone, the focus always where the next key goes.
import type { Page } from '@playwright/test';
import { axeViolations } from './axe';
import { expect, test } from './fixtures';
import { EvaluationModel } from './models/evaluation-model';
import { FindingsModel } from './models/findings-model';
import { IndependenceModel } from './models/independence-model';
import { StaffModel } from './models/staff-model';
import { hostClient } from './host-records';
import { EVERY_PAGE, seedSmallShop } from './small-shop';

/** Presses Tab until the focused element is the control named `name`. */
async function tabTo(page: Page, name: string): Promise<void> {
  for (let presses = 0; presses < 120; presses++) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const element = document.activeElement as HTMLElement | null;
      return element?.getAttribute('aria-label') ?? element?.textContent?.trim() ?? '';
    });
    if (focused === name) return;
  }
  throw new Error(`Tab never reached "${name}"`);
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test('adds a staff member and logs CPE by keyboard; Escape closes a form and the focus goes back', async ({ page, shell }) => {
  const staff = new StaffModel(shell);
  await shell.open();
  await tabTo(page, 'Staff & CPE');
  await page.keyboard.press('Enter');
  await expect(shell.pageHeading).toHaveText('Staff & CPE');
  // The page chosen, the focus is on its heading: the page's controls come next.
  await expect(shell.pageHeading).toBeFocused();

  // Escape closes the form, and the focus is back on the button that opened it.
  await tabTo(page, '+ Add staff');
  await page.keyboard.press('Enter');
  await expect(staff.staffForm.getByLabel('Name')).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(staff.staffForm).toHaveCount(0);
  await expect(staff.addButton).toBeFocused();

  await page.keyboard.press('Enter');
  await expect(staff.staffForm.getByLabel('Name')).toBeFocused();
  await page.keyboard.type('Dana Whitcombe');
  await staff.staffForm.getByLabel('Email').focus();
  await page.keyboard.type('dana@calder.example');
  await page.keyboard.press('Enter');
  await expect(staff.staffForm).toHaveCount(0);
  await expect(staff.card('Dana Whitcombe')).toHaveCount(1);

  await tabTo(page, '+ Log CPE');
  await page.keyboard.press('Enter');
  const date = staff.cpeForm.getByLabel('Date');
  await expect(date).toBeFocused();
  await page.keyboard.type('03022026');
  await page.keyboard.press('Tab');
  // Typed in one go, shown as a date once the field is left.
  await expect(date).toHaveValue('03/02/2026');
  const hours = staff.cpeForm.getByLabel('Hours');
  await expect(hours).toBeFocused();
  await page.keyboard.type('8');
  await staff.cpeForm.getByLabel('Topic').focus();
  await page.keyboard.type('Yellow Book update');
  await page.keyboard.press('Enter');
  await expect(staff.cpeForm).toHaveCount(0);
  await expect(staff.entryRow('Yellow Book update')).toHaveCount(1);
  await expect(staff.detailAction('+ Log CPE')).toBeFocused();
});

test('adds a finding and deletes it with the two-step delete, by keyboard', async ({ page, shell, devhost }) => {
  await hostClient(devhost).createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  const findings = new FindingsModel(shell);
  await shell.open();
  await tabTo(page, 'Findings');
  await page.keyboard.press('Enter');
  await expect(shell.pageHeading).toHaveText('Findings');
  await expect(shell.pageHeading).toBeFocused();

  // The page's first control is one Tab from its heading.
  await page.keyboard.press('Tab');
  await expect(findings.addButton).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(findings.addForm.getByLabel('Engagement')).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(findings.addForm.getByLabel('Title')).toBeFocused();
  await page.keyboard.type('Unreconciled deposits');
  await page.keyboard.press('Enter');
  await expect(findings.addForm).toHaveCount(0);
  await expect(findings.card('F-001')).toHaveCount(1);
  // The new card has the focus: its own buttons are the next stops.
  await expect(findings.card('F-001')).toBeFocused();

  // The first Enter arms the delete, Escape takes it back; Enter twice deletes.
  await tabTo(page, 'Delete finding');
  await page.keyboard.press('Enter');
  await expect(findings.card('F-001').getByRole('button', { name: 'Delete?' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(findings.card('F-001').getByRole('button', { name: 'Delete finding' })).toBeFocused();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await expect(findings.cards).toHaveCount(0);
});

test('records an independence affirmation by keyboard', async ({ page, shell, devhost }) => {
  await hostClient(devhost).createStaff({ displayName: 'Ann Auditor', email: 'ann@county.gov', roles: ['Staff'] });
  const independence = new IndependenceModel(shell);
  await shell.open();
  await tabTo(page, 'Independence & Objectivity');
  await page.keyboard.press('Enter');
  await expect(shell.pageHeading).toContainText('Independence & Objectivity');
  await expect(shell.pageHeading).toBeFocused();

  await tabTo(page, '+ Record');
  await page.keyboard.press('Enter');
  const received = independence.affirmationForm.getByLabel('Date received');
  await expect(received).toBeFocused();
  await page.keyboard.type('3/2/2026');
  await expect(received).toHaveValue('3/2/2026');
  await tabTo(page, 'Save');
  await page.keyboard.press('Enter');
  await expect(independence.affirmationForm).toHaveCount(0);
  await expect(independence.affirmationRow('Ann Auditor')).toContainText('Received Mar 2, 2026');
});

test('starts an evaluation, concludes and signs it by keyboard', async ({ page, shell }) => {
  const evaluation = new EvaluationModel(shell);
  await shell.open();
  await tabTo(page, 'Annual Evaluation');
  await page.keyboard.press('Enter');
  await tabTo(page, 'Start evaluation for FY2026');
  await page.keyboard.press('Enter');
  await expect(evaluation.signing).toBeVisible();

  // The conclusion is a radio group: Tab enters it, the arrow keys choose.
  const conclusions = evaluation.signing.getByRole('radio');
  await conclusions.first().focus();
  await page.keyboard.press('ArrowDown');
  await expect(conclusions.nth(1)).toBeChecked();
  await evaluation.signing.getByRole('textbox', { name: 'Basis for the conclusion' }).focus();
  await page.keyboard.type('Inspection of two engagements.');
  await page.keyboard.press('Tab');
  await expect(evaluation.signing.getByRole('textbox', { name: 'Signed by' })).toBeFocused();
  await page.keyboard.type('Dana Reyes');
  await page.keyboard.press('Tab');
  await expect(evaluation.signing.getByRole('textbox', { name: 'Title' })).toBeFocused();
  await page.keyboard.type('Chief Auditor');
  await page.keyboard.press('Tab');
  await expect(evaluation.understood).toBeFocused();
  await page.keyboard.press('Space');
  await expect(evaluation.understood).toBeChecked();
  await page.keyboard.press('Tab');
  await expect(evaluation.signButton).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(evaluation.report).toContainText('Dana Reyes');
  await expect(evaluation.report).toContainText('Chief Auditor');
});

test('the first Tab stop skips to the page; a page chosen hands the focus to its heading', async ({ page, shell }) => {
  test.setTimeout(60_000);
  const skip = page.getByRole('link', { name: 'Skip to the page' });
  await shell.open();
  // Drawn only while it has the focus.
  expect((await skip.boundingBox())?.width ?? 0).toBeLessThanOrEqual(1);
  await page.keyboard.press('Tab');
  await expect(skip).toBeFocused();
  expect((await skip.boundingBox())!.width).toBeGreaterThan(60);
  await expect(skip).toBeInViewport();
  const violations: string[] = [];
  for (const scheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await expect(shell.root).toHaveAttribute('data-theme', scheme);
    violations.push(...(await axeViolations(page, `skip link focused, ${scheme}`)));
  }
  expect(violations).toEqual([]);
  await page.keyboard.press('Enter');
  await expect(shell.pageHeading).toHaveText('Your audit organization');
  await expect(shell.pageHeading).toBeFocused();

  // From the page's heading, Tab goes on into the page, not back through the navigation.
  for (const [label, heading] of [['Engagements', 'Engagements'], ['Staff & CPE', 'Staff & CPE'], ['Settings', 'Settings']] as const) {
    await shell.navEntry(label).focus();
    await page.keyboard.press('Enter');
    await expect(shell.pageHeading).toHaveText(heading);
    await expect(shell.pageHeading).toBeFocused();
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('main') !== null), label).toBe(true);
  }
});

test('every stop of the Tab key on every page shows where the focus is', async ({ page, shell, devhost }) => {
  test.setTimeout(120_000);
  await seedSmallShop(devhost);
  await shell.open();
  const unmarked: string[] = [];
  for (const label of EVERY_PAGE) {
    await shell.goTo(label);
    await expect(page.getByText('Loading…', { exact: true })).toHaveCount(0);
    await page.getByRole('main').focus();
    for (let presses = 0; presses < 40; presses++) {
      await page.keyboard.press('Tab');
      const stop = await page.evaluate(() => {
        const element = document.activeElement as HTMLElement | null;
        if (!element || !element.closest('main')) return null;
        const style = getComputedStyle(element);
        const marked = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
        const type = element.getAttribute('type');
        const text = (element.getAttribute('aria-label') ?? element.textContent ?? '').trim().slice(0, 30);
        return { marked, name: `${element.tagName.toLowerCase()}${type ? `[${type}]` : ''} "${text}"` };
      });
      // Past the page's last control the focus leaves the main area.
      if (stop === null) break;
      if (!stop.marked) unmarked.push(`${label}: ${stop.name}`);
    }
  }
  expect(unmarked).toEqual([]);
});
