// A large shop written through the test host's bridge, for the page benchmarks:
// 200 auditors with 100 CPE entries each, 2,000 engagements, 10,000 findings,
// the starter register, policies and year plan, the committee, monitoring, and
// the audit year's assessments, affirmations and engagement teams. Bulk tables
// are one INSERT…SELECT each; the other kinds are written by the app's own
// data client, and where a kind is also bulk, its further rows copy one the
// client wrote, so every row has the client's shape.
import { DATABASE } from '../../e2e/fixtures';
import { day, hostClient } from '../../e2e/host-records';
import { hostCommands } from '../../ui/client/host-commands';
import type { RunningDevhost } from '../../ui/tests/devhost';

export const LARGE_SHOP = { staff: 200, cpeEach: 100, engagements: 2000, findings: 10000, year: 2026 } as const;
const STAMP = '2026-01-01T00:00:00.000Z';

export async function seedLargeShop(devhost: RunningDevhost): Promise<void> {
  const { staff, cpeEach, engagements, findings, year } = LARGE_SHOP;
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
    [staff, STAMP],
  );
  await run(
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $1 - 1)
     INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, provider, notes, created_at, updated_at)
     SELECT 'cpe_bench_' || i, 'tnt_local', 'stf_bench_' || (i % CAST($2 AS INTEGER) + 1),
       printf('%04d-%02d-%02dT00:00:00.000Z', 2023 + (i / CAST($2 AS INTEGER)) % 4, 1 + i % 12, 1 + i % 28),
       'Course ' || i, 30 + (i % 8) * 15, CASE i % 3 WHEN 0 THEN 'Government' WHEN 1 THEN 'General' ELSE 'Other' END,
       NULL, NULL, $3, $3 FROM n`,
    [staff * cpeEach, staff, STAMP],
  );
  await run(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO engagement (id, tenant_id, title, entity, category, status, year)
     SELECT 'eng_bench_' || i, 'tnt_local', printf('Engagement %04d', i), NULL,
       CASE i % 4 WHEN 0 THEN 'NonGagasEngagement' ELSE 'FinancialAudit' END, 'Active', 2020 + i % 7 FROM n`,
    [engagements],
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
    [findings, engagements, STAMP],
  );

  const client = hostClient(devhost);
  // The register, policies and plan as the pages' starter packs load them.
  await client.seedQmgStarterPack();
  for (const objective of await client.listQualityObjectives()) {
    const risk = await client.createQualityRisk({ objectiveId: objective.id, description: 'Staff turnover', likelihood: 'Medium', impact: 'High' });
    await client.createQualityResponse({ riskId: risk.id, description: 'Cross-training', ownerUserId: 'stf_bench_1' });
  }
  await client.seedQmPolicyPack();
  for (const policy of (await client.listQmPolicies()).slice(0, 4)) await client.markQmPolicyReviewed(policy.id);
  await client.seedQualityPlanStarter(year);
  for (const item of (await client.listQualityPlanItems(year)).slice(0, 3)) {
    await client.updateQualityPlanItem(item.id, { completedOn: day(`${year}-02-01`) });
  }
  for (let index = 1; index <= 5; index += 1) await client.createCommitteeMember({ name: `Committee Member ${index}` });
  for (let month = 1; month <= 12; month += 1) {
    const date = day(`${year - (month % 2)}-${String(month).padStart(2, '0')}-10`);
    await client.createCommitteeComm({ commDate: date, type: 'Audit plan', subject: `Briefing ${month}` });
  }
  await client.createPeerReview({ reviewingOrg: 'ALGA', reviewDate: day(`${year - 2}-09-01`), rating: 'Pass' });
  for (let index = 1; index <= 10; index += 1) {
    const inspectionDate = day(`${year}-03-${String(index).padStart(2, '0')}`);
    await client.createInspection({ auditId: `eng_bench_${index}`, inspectionDate, inspectorName: 'Jo Park' });
  }
  const prior = await client.createQualityEvaluation({ periodLabel: `FY${year - 1}` });
  for (const component of ['Resources', 'MonitoringRemediation'] as const) {
    await client.createQualityDeficiency({ evaluationId: prior.id, component, severity: 'Deficiency', description: `${component} gap` });
  }
  await client.signQualityEvaluation(prior.id, {
    conclusion: 'AchievesExceptFor',
    conclusionBasis: 'Two deficiencies.',
    signedByName: 'Jo Park',
    signedByTitle: 'CAE',
  });
  await client.createQualityEvaluation({ periodLabel: `FY${year}` });

  // The audit year's engagements: most assessed, nine auditors in three of four, a team of three on each.
  const first = `eng_bench_${((year - 2020) % 7) + 7}`;
  const assessment = await client.createIndependenceAssessment(first);
  await client.updateIndependence(assessment.id, { determination: 'Independent', status: 'Completed' });
  await run(
    `INSERT INTO independence_assessment (id, tenant_id, audit_id, status, determination, notes, performed_by, performed_at,
       threats_json, created_at, updated_at)
     SELECT 'ias_bench_' || e.id, t.tenant_id, e.id, t.status,
       CASE WHEN e.rowid % 50 = 13 THEN 'NotIndependent' ELSE t.determination END, t.notes, t.performed_by, t.performed_at,
       t.threats_json, t.created_at, t.updated_at
     FROM independence_assessment t JOIN engagement e ON e.year = $2 AND e.id <> t.audit_id AND e.rowid % 10 <> 0
     WHERE t.id = $1`,
    [assessment.id, year],
  );
  const affirmation = await client.recordIndependenceAffirmation({ staffId: 'stf_bench_1', year, receivedOn: day(`${year}-01-10`) });
  await run(
    `INSERT INTO independence_affirmation (id, tenant_id, staff_id, year, received_on, note, created_at)
     SELECT 'aff_bench_' || s.id, t.tenant_id, s.id, t.year, t.received_on, t.note, t.created_at
     FROM independence_affirmation t JOIN staff s ON s.id <> t.staff_id AND s.rowid % 4 <> 0
     WHERE t.id = $1`,
    [affirmation.id],
  );
  const member = await client.assignEngagementStaff({ engagementId: first, staffId: 'stf_bench_1' });
  await run(
    `WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 2)
     INSERT INTO engagement_staff (id, tenant_id, engagement_id, staff_id, role, signed_on, note, created_at)
     SELECT 'est_bench_' || e.id || '_' || k.j, t.tenant_id, e.id, 'stf_bench_' || ((e.rowid * 3 + k.j) % CAST($2 AS INTEGER) + 1), t.role,
       CASE WHEN k.j = 0 THEN t.created_at END, t.note, t.created_at
     FROM engagement_staff t JOIN engagement e ON e.year = $3 AND e.id <> t.engagement_id CROSS JOIN k
     WHERE t.id = $1`,
    [member.id, staff, year],
  );
}
