// The Peer Review Packet of a large shop (200 auditors with 100 CPE entries
// each, 2,000 engagements, 10,000 findings): from the navigation click to the
// packet drawn, against the raw SQLite C API reading the same tables from the
// same file (raw_query). Prints medians and their ratio; asserts no time.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DATABASE, test } from '../../e2e/fixtures';
import { hostCommands } from '../../ui/client/host-commands';
import type { RunningDevhost } from '../../ui/tests/devhost';

const RUNS = 5;
const STAFF = 200;
const CPE_EACH = 100;
const ENGAGEMENTS = 2000;
const FINDINGS = 10000;
const rawQuery = fileURLToPath(new URL('../../build/bench/pages/raw_query', import.meta.url));
const STAMP = '2026-01-01T00:00:00.000Z';

/** One INSERT…SELECT per table through the bridge. */
async function seed(devhost: RunningDevhost): Promise<void> {
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  const run = async (query: string, values: unknown[]) => {
    try {
      await devhost.invoke(hostCommands.execute, { db: DATABASE, query, values });
    } catch (failure) {
      throw new Error(`seeding failed: ${String(failure)} in ${query.slice(0, 120)}`);
    }
  };
  await run(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO staff (id, tenant_id, email, display_name, roles_json, created_at, updated_at, separation_date)
     SELECT 'stf_bench_' || i, 'tnt_local', 'auditor' || i || '@example.org', printf('Auditor %03d', i), '["Staff"]',
       $2, $2, CASE WHEN i % 25 = 0 THEN '2025-06-30T00:00:00.000Z' END FROM n`,
    [STAFF, STAMP],
  );
  await run(
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $1 - 1)
     INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, provider, notes, created_at, updated_at)
     SELECT 'cpe_bench_' || i, 'tnt_local', 'stf_bench_' || (i % CAST($2 AS INTEGER) + 1),
       printf('%04d-%02d-%02dT00:00:00.000Z', 2023 + (i / CAST($2 AS INTEGER)) % 4, 1 + i % 12, 1 + i % 28),
       'Course ' || i, 30 + (i % 8) * 15, CASE i % 3 WHEN 0 THEN 'Government' WHEN 1 THEN 'General' ELSE 'Other' END,
       NULL, NULL, $3, $3 FROM n`,
    [STAFF * CPE_EACH, STAFF, STAMP],
  );
  await run(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO engagement (id, tenant_id, title, entity, category, status, year)
     SELECT 'eng_bench_' || i, 'tnt_local', printf('Engagement %04d', i), NULL,
       CASE i % 4 WHEN 0 THEN 'NonGagasEngagement' ELSE 'FinancialAudit' END, 'Active', 2020 + i % 7 FROM n`,
    [ENGAGEMENTS],
  );
  await run(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, category, owner, assignee,
       identified_at, due_date, resolved_at, framework, condition, criteria, cause, consequence, corrective,
       action_plan, work_paper_ref, created_at, updated_at)
     SELECT 'fnd_bench_' || i, 'tnt_local', 'eng_bench_' || ((i - 1) % CAST($2 AS INTEGER) + 1), printf('F-%03d', i),
       'Bank reconciliations not reviewed ' || i,
       CASE i % 4 WHEN 0 THEN 'Low' WHEN 1 THEN 'Medium' WHEN 2 THEN 'High' ELSE 'Critical' END,
       CASE i % 3 WHEN 0 THEN 'Open' WHEN 1 THEN 'InRemediation' ELSE 'Closed' END,
       'Control Deficiency', NULL, NULL, '2025-03-01T00:00:00.000Z',
       CASE WHEN i % 5 = 0 THEN '2025-04-30T00:00:00.000Z' END, NULL, 'GAGAS',
       'Not reviewed.', 'Policy FIN-7.', 'Vacancy.', 'Errors undetected.', 'Backup reviewer.', 'Named.', NULL, $3, $3
     FROM n`,
    [FINDINGS, ENGAGEMENTS, STAMP],
  );
}

const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

test('packet page: a large shop opened, against the raw reads', async ({ page, devhost, shell }) => {
  await seed(devhost);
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

  const file = join(devhost.dataDir, 'tarnwick.db');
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
  const [rawMs, rawRows] = execFileSync(rawQuery, [file, String(RUNS * 3), ...reads])
    .toString()
    .trim()
    .split(' ')
    .map(Number) as [number, number];

  const open = median(opens);
  console.log(
    [
      `packet page, ${STAFF} staff × ${CPE_EACH} CPE entries, ${ENGAGEMENTS} engagements, ${FINDINGS} findings (medians of ${RUNS})`,
      `${'raw SQLite reads of the same tables'.padEnd(44)} ${rawMs.toFixed(1).padStart(8)} ms   (${rawRows} rows)`,
      `${'navigation click to the packet drawn'.padEnd(44)} ${open.toFixed(1).padStart(8)} ms   ${(open / rawMs).toFixed(0).padStart(6)}x the raw reads`,
    ].join('\n'),
  );
});
