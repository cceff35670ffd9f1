// The Findings page with a register of 20, of 2,000 and of 20,000 findings: from the
// navigation click to the first card drawn, from a scroll to the end to the
// last card drawn, one screenful of scrolling mid-list to the frame after it,
// and the header-year switch that re-filters the list, against the raw SQLite
// C API reading the same rows from the same file (raw_query). Prints medians
// and their ratios; asserts no time.
import type { Page } from '@playwright/test';
import { DATABASE, test } from '../../e2e/fixtures';
import { hostClient } from '../../e2e/host-records';
import { hostCommands } from '../../ui/client/host-commands';
import type { RunningDevhost } from '../../ui/tests/devhost';
import { median, ratioLine, rawLine, rawReads } from './raw-reads';

const RUNS = 7;
const PRIOR = 200; // on ten engagements of the year before
const STEPS = 21; // screenfuls scrolled mid-list

/** `listed` findings on the audit year's 40 engagements, F-00001 on, so text order is number order. */
async function seed(devhost: RunningDevhost, listed: number): Promise<void> {
  const client = hostClient(devhost);
  for (let index = 1; index <= 40; index += 1) {
    const number = String(index).padStart(2, '0');
    await client.createEngagement({ title: `Audit ${number}`, category: index % 4 === 0 ? 'NonGagasEngagement' : 'FinancialAudit', year: 2026 });
  }
  for (let index = 1; index <= 10; index += 1) {
    await client.createEngagement({ title: `Prior ${String(index).padStart(2, '0')}`, category: 'PerformanceAudit', year: 2025 });
  }
  // One statement through the bridge: the audit year's engagements sort first by title.
  await devhost.invoke(hostCommands.execute, {
    db: DATABASE,
    query: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1),
      e(id, k) AS (SELECT id, ROW_NUMBER() OVER (ORDER BY title) - 1 FROM engagement)
      INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, category, owner, assignee,
        identified_at, due_date, resolved_at, framework, condition, criteria, cause, consequence, corrective,
        action_plan, work_paper_ref, created_at, updated_at)
      SELECT 'fnd_bench_' || i, 'tnt_local', e.id, printf('F-%05d', i), 'Bank reconciliations not reviewed ' || i,
        CASE i % 4 WHEN 0 THEN 'Low' WHEN 1 THEN 'Medium' WHEN 2 THEN 'High' ELSE 'Critical' END,
        CASE i % 3 WHEN 0 THEN 'Open' WHEN 1 THEN 'InRemediation' ELSE 'Closed' END,
        'Control Deficiency', NULL, NULL, '2026-03-01T00:00:00.000Z',
        CASE WHEN i % 5 = 0 THEN '2026-04-30T00:00:00.000Z' END, NULL, 'GAGAS',
        'Reconciliations for three months were prepared but not reviewed.', 'Policy FIN-7 requires monthly review.',
        'The reviewer position was vacant.', 'Errors could go undetected.', 'Assign a backup reviewer.',
        'Backup reviewer named in April.', NULL, '2026-03-01T00:00:00.000Z', '2026-03-01T00:00:00.000Z'
      FROM n JOIN e ON e.k = CASE WHEN i <= $2 THEN (i - 1) % 40 ELSE 40 + (i - 1) % 10 END`,
    values: [listed + PRIOR, listed],
  });
}

const shortId = (index: number) => `F-${String(index).padStart(5, '0')}`;

/** Milliseconds from `start` until the page shows its first card. */
async function timeUntilFirstCard(page: Page, start: () => Promise<void>): Promise<number> {
  const began = performance.now();
  await start();
  await page.waitForFunction(() => document.querySelector('section.finding-card') !== null, undefined, { polling: 'raf' });
  return performance.now() - began;
}

/** Milliseconds from scrolling the main area to its end until the card of `last` is drawn there. */
async function timeUntilLastCard(page: Page, last: string): Promise<number> {
  const began = performance.now();
  await page.evaluate(() => document.querySelector('main')!.scrollTo(0, 1e9));
  await page.waitForFunction(
    (wanted) => {
      const cards = document.querySelectorAll('section.finding-card');
      return cards[cards.length - 1]?.querySelector('.finding-short-id')?.textContent === wanted;
    },
    last,
    { polling: 'raf', timeout: 120_000 },
  );
  return performance.now() - began;
}

/** The median milliseconds from scrolling one screenful down the middle of the register to the second frame after it. */
async function screenfulScroll(page: Page): Promise<number> {
  const steps = await page.evaluate(async (count) => {
    const main = document.querySelector('main')!;
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    main.scrollTo(0, main.scrollHeight / 2);
    await frame();
    await frame();
    const times: number[] = [];
    for (let step = 0; step < count; step += 1) {
      const began = performance.now();
      main.scrollBy(0, main.clientHeight);
      await frame();
      await frame();
      times.push(performance.now() - began);
    }
    return times;
  }, STEPS);
  return median(steps);
}

// Twenty findings are the yardstick: the goal is that a register of thousands opens as fast.
for (const listed of [20, 2000, 20_000]) {
  test(`findings page: ${listed.toLocaleString('en-US')} findings opened, scrolled and re-filtered, against the raw query`, async ({
    page,
    devhost,
    shell,
  }) => {
    await seed(devhost, listed);
    await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
    await shell.open();

    const opens: number[] = [];
    const ends: number[] = [];
    const screenfuls: number[] = [];
    const filters: number[] = [];
    for (let run = 0; run < RUNS; run += 1) {
      await shell.goTo('Home');
      opens.push(await timeUntilFirstCard(page, () => shell.goTo('Findings')));
      ends.push(await timeUntilLastCard(page, shortId(listed)));
      screenfuls.push(await screenfulScroll(page));
      await timeUntilFirstCard(page, async () => void (await shell.auditYear.selectOption('2025')));
      filters.push(await timeUntilFirstCard(page, async () => void (await shell.auditYear.selectOption('2026'))));
    }

    const raw = rawReads(devhost, RUNS * 3, ['SELECT * FROM finding ORDER BY short_id', 'SELECT * FROM engagement ORDER BY title']);
    const against = 'the raw query';
    console.log(
      [
        `findings page, ${listed} of ${listed + PRIOR} findings listed (medians of ${RUNS})`,
        rawLine('raw SQLite query of the same rows', raw),
        ratioLine('navigation click to the first card drawn', median(opens), raw.ms, against),
        ratioLine('scroll to the end to the last card drawn', median(ends), raw.ms, against),
        `${'one screenful scrolled to the second frame'.padEnd(44)} ${median(screenfuls).toFixed(1).padStart(8)} ms`,
        ratioLine('header year switch to the first card drawn', median(filters), raw.ms, against),
      ].join('\n'),
    );
  });
}
