// The Peer Review Packet of a large shop (200 auditors with 100 CPE entries
// each, 2,000 engagements, 10,000 findings): from the navigation click to the
// packet drawn, against the raw SQLite C API reading the same tables from the
// same file (raw_query). Prints medians and their ratio; asserts no time.
import { test } from '../../e2e/fixtures';
import { LARGE_SHOP, seedLargeShop } from './large-shop';
import { median, ratioLine, rawLine, rawReads } from './raw-reads';

const RUNS = 5;
const { staff: STAFF, cpeEach: CPE_EACH, engagements: ENGAGEMENTS, findings: FINDINGS } = LARGE_SHOP;

test('packet page: a large shop opened, against the raw reads', async ({ page, devhost, shell }) => {
  await seedLargeShop(devhost);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await shell.open();

  const opens: number[] = [];
  for (let index = 0; index < RUNS; index += 1) {
    await shell.goTo('Home');
    await page.waitForSelector('#packet', { state: 'detached' });
    const began = performance.now();
    await shell.goTo('Peer Review Packet');
    await page.waitForSelector('#packet .packet-footer', { timeout: 240_000 });
    opens.push(performance.now() - began);
  }

  const reads = [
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
    // The page reads each person's entries on their own; one pass reads the same rows.
    'SELECT * FROM cpe_event ORDER BY user_id, event_date DESC',
  ];
  const raw = rawReads(devhost, RUNS * 3, reads);
  console.log(
    [
      `packet page, ${STAFF} staff × ${CPE_EACH} CPE entries, ${ENGAGEMENTS} engagements, ${FINDINGS} findings (medians of ${RUNS})`,
      rawLine('raw SQLite reads of the same tables', raw),
      ratioLine('navigation click to the packet drawn', median(opens), raw.ms),
    ].join('\n'),
  );
});
