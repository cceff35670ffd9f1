// The home dashboard of a large shop (large-shop.ts): from the navigation click
// to every figure drawn, against the raw SQLite C API running the very reads
// the page sent to the host (recorded from its requests) on the same file,
// and, for comparison with the page's whole-record reads of before, against
// reading every row of the tables those read. Prints medians and their
// ratios; asserts no time.
import type { Page } from '@playwright/test';
import { test } from '../../e2e/fixtures';
import { LARGE_SHOP, seedLargeShop } from './large-shop';
import { median, ratioLine, rawLine, rawReads, selectsDuring } from './raw-reads';

const RUNS = 7;
const TILES = 11;

async function openHome(page: Page, shell: { goTo(label: string): Promise<void> }): Promise<void> {
  await shell.goTo('Home');
  await page.waitForFunction(
    (tiles) =>
      document.querySelectorAll('.home-tiles .home-tile .home-tile-value').length === tiles &&
      document.querySelector('.home-attention .home-items, .home-attention .home-all-clear') !== null,
    TILES,
    { polling: 'raf', timeout: 120_000 },
  );
}

test('home page: the dashboard of a large shop, against the raw reads', async ({ page, devhost, shell }) => {
  await seedLargeShop(devhost);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await shell.open();
  await page.waitForSelector('.home-tiles');
  await shell.goTo('User Guide');
  const reads = await selectsDuring(page, () => openHome(page, shell));

  const opens: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await shell.goTo('User Guide');
    await page.waitForSelector('.home-tiles', { state: 'detached' });
    const began = performance.now();
    await openHome(page, shell);
    opens.push(performance.now() - began);
  }

  if (process.env.BENCH_SHOW_READS) console.log(reads.map((read) => `${read.query} ${JSON.stringify(read.values)}`).join('\n'));
  const raw = rawReads(devhost, RUNS * 3, reads);
  const whole = rawReads(devhost, RUNS * 3, [
    'SELECT * FROM app_setting',
    'SELECT * FROM engagement ORDER BY title',
    'SELECT * FROM independence_assessment ORDER BY created_at',
    'SELECT * FROM finding ORDER BY short_id',
    'SELECT * FROM staff ORDER BY display_name',
    'SELECT * FROM quality_objective ORDER BY sort_order, code',
    'SELECT * FROM quality_risk',
    'SELECT * FROM quality_response',
    'SELECT * FROM peer_review',
    'SELECT * FROM qc_inspection',
    'SELECT * FROM quality_evaluation',
    'SELECT * FROM quality_deficiency',
    'SELECT * FROM qm_policy ORDER BY sort_order, code',
    'SELECT * FROM independence_affirmation',
    'SELECT * FROM engagement_staff',
    'SELECT * FROM quality_plan_item',
    'SELECT * FROM committee_member ORDER BY name',
    'SELECT * FROM committee_communication',
    'SELECT * FROM cpe_event ORDER BY user_id, event_date DESC',
  ]);
  const { staff, cpeEach, engagements, findings } = LARGE_SHOP;
  console.log(
    [
      `home page, ${staff} staff × ${cpeEach} CPE entries, ${engagements} engagements, ${findings} findings (medians of ${RUNS})`,
      rawLine(`raw SQLite, the page's ${reads.length} reads`, raw),
      rawLine('raw SQLite, every row of the same tables', whole),
      ratioLine('navigation click to every figure drawn', median(opens), raw.ms),
      ratioLine('', median(opens), whole.ms, 'every row of the same tables'),
    ].join('\n'),
  );
});
