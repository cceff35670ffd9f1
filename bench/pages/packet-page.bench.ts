// The Peer Review Packet of a large shop (200 auditors with 100 CPE entries
// each, 2,000 engagements, 10,000 findings): from the navigation click to the
// packet drawn, against the raw SQLite C API (raw_query) running the very
// reads the page sent to the host (recorded from its requests) on the same
// file, and, for comparison with the page's whole-record reads of before,
// against reading every row of the same tables. Prints medians and their
// ratios; asserts no time.
import type { Page } from '@playwright/test';
import { test } from '../../e2e/fixtures';
import { LARGE_SHOP, seedLargeShop } from './large-shop';
import { median, ratioLine, rawLine, rawReads, selectsDuring } from './raw-reads';

const RUNS = 5;
const { staff: STAFF, cpeEach: CPE_EACH, engagements: ENGAGEMENTS, findings: FINDINGS } = LARGE_SHOP;

async function openPacket(page: Page, shell: { goTo(label: string): Promise<void> }): Promise<void> {
  await shell.goTo('Peer Review Packet');
  await page.waitForSelector('#packet .packet-footer', { timeout: 240_000 });
}

test('packet page: a large shop opened, against the raw reads', async ({ page, devhost, shell }) => {
  await seedLargeShop(devhost);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await shell.open();
  await page.waitForSelector('.home-tiles');
  const reads = await selectsDuring(page, () => openPacket(page, shell));

  const opens: number[] = [];
  for (let index = 0; index < RUNS; index += 1) {
    await shell.goTo('Home');
    await page.waitForSelector('#packet', { state: 'detached' });
    const began = performance.now();
    await openPacket(page, shell);
    opens.push(performance.now() - began);
  }

  if (process.env.BENCH_SHOW_READS) console.log(reads.map((read) => `${read.query} ${JSON.stringify(read.values)}`).join('\n'));
  const raw = rawReads(devhost, RUNS * 3, reads);
  const wholeTables = [
    'SELECT * FROM staff ORDER BY display_name',
    'SELECT * FROM engagement ORDER BY title',
    'SELECT * FROM independence_assessment',
    'SELECT * FROM quality_objective',
    'SELECT * FROM quality_risk',
    'SELECT * FROM quality_response',
    'SELECT * FROM qm_policy ORDER BY sort_order, code',
    'SELECT * FROM independence_affirmation',
    'SELECT * FROM engagement_staff',
    'SELECT * FROM quality_plan_item',
    'SELECT * FROM committee_member ORDER BY name',
    'SELECT * FROM committee_communication',
    'SELECT * FROM finding ORDER BY short_id',
    'SELECT * FROM peer_review',
    'SELECT * FROM qc_inspection',
    'SELECT * FROM app_setting',
    'SELECT * FROM cpe_event ORDER BY user_id, event_date DESC',
  ];
  const whole = rawReads(devhost, RUNS * 3, wholeTables);
  console.log(
    [
      `packet page, ${STAFF} staff × ${CPE_EACH} CPE entries, ${ENGAGEMENTS} engagements, ${FINDINGS} findings (medians of ${RUNS})`,
      rawLine(`raw SQLite, the page's ${reads.length} reads`, raw),
      rawLine('raw SQLite, every row of the same tables', whole),
      ratioLine('navigation click to the packet drawn', median(opens), raw.ms),
      ratioLine('', median(opens), whole.ms, 'every row of the same tables'),
    ].join('\n'),
  );
});
