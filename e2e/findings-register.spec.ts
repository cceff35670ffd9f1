// A register of thousands of findings: only the cards near the view are drawn,
// yet the end is reachable by scrolling and by Tab, and a print or a find in
// the page sees every finding.
import { axeViolations } from './axe';
import type { Page } from '@playwright/test';
import { DATABASE, expect, test } from './fixtures';
import { hostClient } from './host-records';
import { FindingsModel } from './models/findings-model';
import { hostCommands } from '../ui/client/host-commands';
import type { RunningDevhost } from '../ui/tests/devhost';

const LISTED = 2000;
// Far fewer than the register: a window of a screenful or two and its margins.
const DRAWN_AT_MOST = 40;

/** F-0001 … F-2000 on one engagement of the audit year; every fifth with all its elements, so heights differ. */
async function seedRegister(devhost: RunningDevhost): Promise<void> {
  const engagement = await hostClient(devhost).createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  await devhost.invoke(hostCommands.execute, {
    db: DATABASE,
    query: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
      INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, category, identified_at,
        framework, condition, criteria, cause, consequence, corrective, action_plan, created_at, updated_at)
      SELECT 'fnd_many_' || i, 'tnt_local', $2, printf('F-%04d', i), 'Deposits held for days ' || i, 'Medium', 'Open',
        NULL, '2026-03-01T00:00:00.000Z', 'GAGAS', 'Held up to five days.',
        CASE WHEN i % 5 = 0 THEN 'Policy CSH-2 requires daily deposits.' END,
        CASE WHEN i % 5 = 0 THEN 'One clerk was on leave.' END, CASE WHEN i % 5 = 0 THEN 'Cash at risk.' END,
        CASE WHEN i % 5 = 0 THEN 'Deposit daily.' END, NULL, '2026-03-01T00:00:00.000Z', '2026-03-01T00:00:00.000Z'
      FROM n`,
    values: [LISTED, engagement.id],
  });
}

const lastId = `F-${LISTED}`;

test.beforeEach(async ({ page, devhost }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await seedRegister(devhost);
});

test.describe('a register of 2,000 findings', () => {
  test.describe.configure({ timeout: 60_000 });

  for (const [name, size, scrolls] of [
    ['in a normal window the main area', { width: 1100, height: 700 }, 'main'],
    ['in a narrow window the whole page', { width: 600, height: 700 }, 'document'],
  ] as const) {
    test(`draws a few cards at a time; scrolling ${name} to the end shows the last finding`, async ({ page, shell }) => {
      await page.setViewportSize(size);
      const findings = new FindingsModel(shell);
      await findings.open();
      await expect(findings.card('F-0001')).toBeVisible();
      expect(await findings.cards.count()).toBeLessThanOrEqual(DRAWN_AT_MOST);
      const first = findings.main.getByRole('listitem').first();
      await expect(first).toHaveAttribute('aria-posinset', '1');
      await expect(first).toHaveAttribute('aria-setsize', String(LISTED));

      // Unseen cards are estimated, so the end moves as they are measured: scroll until it stays.
      await expect(async () => {
        await toTheEnd(page, scrolls);
        await expect(findings.card(lastId)).toBeInViewport({ timeout: 200 });
      }).toPass({ timeout: 15_000 });
      expect(await findings.cards.count()).toBeLessThanOrEqual(DRAWN_AT_MOST);
      await expect(findings.main.getByRole('listitem').last()).toHaveAttribute('aria-posinset', String(LISTED));
      await expect(findings.card('F-0001')).toHaveCount(0);
    });
  }

  test('scrolling up into cards not yet measured keeps the card in view where the scroll put it', async ({ page, shell }) => {
    const findings = new FindingsModel(shell);
    await findings.open();
    await findings.main.evaluate((main) => main.scrollTo(0, main.scrollHeight / 2));
    await expect(findings.card('F-0001')).toHaveCount(0);
    // Each step up draws cards above at their real heights, not the estimate; the card at
    // the top of the view moves down by the step and by nothing more.
    const moves = await page.evaluate(async () => {
      const main = document.querySelector('main')!;
      const settle = async () => {
        await new Promise((resolve) => setTimeout(resolve, 50));
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      };
      const topCard = () =>
        [...main.querySelectorAll('section.finding-card')].find((card) => card.getBoundingClientRect().bottom > main.getBoundingClientRect().top)!;
      await settle();
      const moved: number[] = [];
      for (let step = 0; step < 8; step += 1) {
        const card = topCard();
        const before = card.getBoundingClientRect().top;
        main.scrollBy(0, -500);
        await settle();
        moved.push(card.isConnected ? Math.round(card.getBoundingClientRect().top - before) : NaN);
      }
      return moved;
    });
    expect(moves).toEqual(Array.from({ length: 8 }, () => 500));
  });

  test('a card at the end of the register is edited in place and stays in view after the save', async ({ page, shell }) => {
    const findings = new FindingsModel(shell);
    await findings.open();
    await expect(async () => {
      await toTheEnd(page, 'main');
      await expect(findings.card(lastId)).toBeInViewport({ timeout: 200 });
    }).toPass({ timeout: 15_000 });
    await findings.edit(lastId, { title: 'Deposits held for a week' });
    await expect(findings.card(lastId).locator('.orv-card-title')).toHaveText('Deposits held for a week');
    await expect(findings.card(lastId).getByRole('button', { name: 'Edit', exact: true })).toBeFocused();
    await expect(findings.card(lastId)).toBeInViewport();
    expect(await findings.cards.count()).toBeLessThanOrEqual(DRAWN_AT_MOST);
  });

  test('scrolled to the middle, the windowed list meets the axe rules', async ({ page, shell }) => {
    const findings = new FindingsModel(shell);
    await findings.open();
    await findings.main.evaluate((main) => main.scrollTo(0, main.scrollHeight / 2));
    await expect(findings.card('F-0001')).toHaveCount(0);
    expect(await axeViolations(page, 'findings, scrolled')).toEqual([]);
  });

  test('a print draws every finding, and the window comes back after it', async ({ page, shell }) => {
    const findings = new FindingsModel(shell);
    await findings.open();
    await page.emulateMedia({ media: 'print' });
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    await expect(findings.cards).toHaveCount(LISTED);
    await expect(findings.card(lastId)).toHaveCount(1);
    // A whole list is no window: the items carry no place in a larger set.
    await expect(findings.main.locator('[aria-setsize]')).toHaveCount(0);

    await page.emulateMedia({ media: 'screen' });
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await expect.poll(() => findings.cards.count()).toBeLessThanOrEqual(DRAWN_AT_MOST);
    await expect(findings.card('F-0001')).toBeVisible();
  });

  test('the keys that open find in the page draw every finding, so it finds them all', async ({ page, shell }) => {
    const findings = new FindingsModel(shell);
    await findings.open();
    await findings.card('F-0001').getByRole('button', { name: 'Edit', exact: true }).focus();
    await page.keyboard.press('Control+f');
    await expect(findings.cards).toHaveCount(LISTED);
  });

  test('Tab walks on past the cards first drawn', async ({ page, shell }) => {
    const findings = new FindingsModel(shell);
    await findings.open();
    await findings.card('F-0001').getByRole('button', { name: 'Edit', exact: true }).focus();
    const firstDrawn = await findings.cards.count();
    // Four stops a card without files: "Edit", the delete button, "Attach file" and the History link.
    for (let stop = 0; stop < 4 * (firstDrawn + 5); stop += 1) await page.keyboard.press('Tab');
    const reached = `F-${String(firstDrawn + 6).padStart(4, '0')}`;
    await expect(findings.card(reached).getByRole('button', { name: 'Edit', exact: true })).toBeFocused();
    await expect(findings.card(reached)).toBeInViewport();
    expect(await findings.cards.count()).toBeLessThanOrEqual(DRAWN_AT_MOST);

    // And back: Shift+Tab to the card before.
    await page.keyboard.press('Shift+Tab');
    await expect(findings.card(`F-${String(firstDrawn + 5).padStart(4, '0')}`).getByRole('button', { name: /^History of / })).toBeFocused();
  });
});

async function toTheEnd(page: Page, scrolls: 'main' | 'document'): Promise<void> {
  await page.evaluate((which) => {
    const scroller = which === 'main' ? document.querySelector('main')! : document.scrollingElement!;
    scroller.scrollTo(0, scroller.scrollHeight);
  }, scrolls);
}
