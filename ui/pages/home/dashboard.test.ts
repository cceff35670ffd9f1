// Every "needs attention" figure from a small shop in a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { useDevhost } from '../../tests/use-devhost';
import { attentionItems } from './attention';
import { loadDashboard } from './dashboard-data';
import { dashboardFigures } from './dashboard-figures';
import { dashboardTiles } from './tiles';

useDevhost();
const client = createDatabaseClient();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const TODAY = day('2026-05-20');
const CLOCK = new Date('2026-05-20T12:00:00');

describe('dashboard', () => {
  it('an empty shop: the register, policies and peer-review items, no evaluation item without engagements', async () => {
    const figures = dashboardFigures(await loadDashboard(client, 2026), TODAY, CLOCK);
    expect(attentionItems(figures).map((item) => [item.opens, item.tone, item.text])).toEqual([
      ['monitoring', 'amber', 'No external peer review on file \u2014 record the most recent one to start the triennial clock.'],
      ['quality', 'amber', 'The quality-management register is empty \u2014 load the GAGAS starter pack.'],
      ['policies', 'amber', 'No written QM policies on file \u2014 load the policy starter pack.'],
    ]);
    expect(figures.anyEngagement).toBe(false);
    expect(dashboardTiles(figures).map((tile) => [tile.value, tile.sub, tile.flag?.text ?? null])).toEqual([
      ['0', '0 active in 2026', null],
      ['\u2014', 'no GAGAS engagements in 2026', null],
      ['0', 'open in 2026', null],
      ['0', 'active auditors', null],
      ['0', 'objectives \u00b7 0 risks \u00b7 0 responses', 'load the starter pack'],
      ['0', 'the documents reviewers ask for first', 'load the starter pack'],
      ['\u2014', 'no 2026 plan yet', 'load the year plan'],
      ['0', 'communications to governance in 2026 \u00b7 0 members', 'add your committee'],
      ['\u2014', 'peer review \u00b7 0 open inspections', 'no review on file'],
      ['Not started', 'FY2026 annual conclusion', null],
      ['Print', 'the whole picture as one PDF', null],
    ]);
  });

  it('a busy shop: each item for its condition, singular forms, and only the audit year counted', async () => {
    const cash = await client.createEngagement({ title: 'Cash', category: 'FinancialAudit', status: 'Active', year: 2026 });
    const fleet = await client.createEngagement({ title: 'Fleet', category: 'PerformanceAudit', year: 2026 });
    const advisory = await client.createEngagement({ title: 'Advisory', category: 'NonGagasEngagement', year: 2026 });
    const old = await client.createEngagement({ title: 'Old', category: 'PerformanceAudit', year: 2025 });

    const completed = await client.createIndependenceAssessment(cash.id);
    await client.updateIndependence(completed.id, { determination: 'NotIndependent', status: 'Completed' });
    // Reopened counts as not assessed.
    const reopened = await client.createIndependenceAssessment(fleet.id);
    await client.updateIndependence(reopened.id, { determination: 'Independent', status: 'Completed' });
    await client.updateIndependence(reopened.id, { status: 'Reassessed' });

    await client.createFinding({ engagementId: cash.id, title: 'Late deposits', severity: 'High', identifiedAt: day('2026-01-05'), dueDate: day('2026-02-01') });
    const closed = await client.createFinding({ engagementId: cash.id, title: 'Closed one', severity: 'Low', identifiedAt: day('2026-01-05'), dueDate: day('2026-02-01') });
    await client.updateFinding(closed.id, { status: 'Closed' });
    await client.createFinding({ engagementId: old.id, title: 'Other year', severity: 'Low', identifiedAt: day('2025-01-05'), dueDate: day('2025-02-01') });

    const ann = await client.createStaff({ displayName: 'Ann', email: 'ann@county.gov', roles: ['Staff'] });
    const cy = await client.createStaff({ displayName: 'Cy', email: 'cy@county.gov', roles: ['Staff'] });
    const bob = await client.createStaff({ displayName: 'Bob', email: 'bob@county.gov', roles: ['Staff'] });
    await client.updateStaff(bob.id, { separationDate: day('2026-01-31') });
    await client.createCpeEvent(ann.id, { eventDate: day('2025-06-01'), topic: 'Ethics', minutes: 600, category: 'Government' });
    await client.createCpeEvent(cy.id, { eventDate: day('2025-06-01'), topic: 'Ethics', minutes: 1500, category: 'Government' });
    await client.recordIndependenceAffirmation({ staffId: ann.id, year: 2026, receivedOn: day('2026-01-10') });
    await client.assignEngagementStaff({ engagementId: cash.id, staffId: ann.id });
    await client.assignEngagementStaff({ engagementId: advisory.id, staffId: cy.id });

    await client.createQualityPlanItem({ year: 2026, activity: 'Annual CPE review', category: 'CPE', targetDate: day('2026-03-01') });
    // Due today: not late yet, so one activity is past its target, not two.
    await client.createQualityPlanItem({ year: 2026, activity: 'Engagement inspection', category: 'Monitoring', targetDate: TODAY });
    const done = await client.createQualityPlanItem({ year: 2026, activity: 'Policy review', category: 'Policies', targetDate: day('2026-02-01') });
    await client.updateQualityPlanItem(done.id, { completedOn: day('2026-01-20') });
    await client.createPeerReview({ reviewingOrg: 'ALGA', reviewDate: day('2023-09-01'), rating: 'Pass' });
    const prior = await client.createQualityEvaluation({ periodLabel: 'FY2025' });
    await client.createQualityDeficiency({ evaluationId: prior.id, component: 'Resources', severity: 'Deficiency', description: 'CPE tracking gaps' });
    await client.signQualityEvaluation(prior.id, { conclusion: 'AchievesExceptFor', conclusionBasis: 'One deficiency.', signedByName: 'Jo Park', signedByTitle: 'CAE' });
    await client.createCommitteeMember({ name: 'Dana Whitfield' });
    await client.createCommitteeComm({ commDate: day('2026-03-10'), type: 'Audit plan', subject: 'FY2026 plan' });
    await client.createCommitteeComm({ commDate: day('2025-12-31'), type: 'Audit plan', subject: 'Last year' });

    const data = await loadDashboard(client, 2026);
    expect(attentionItems(dashboardFigures(data, TODAY, CLOCK)).map((item) => [item.opens, item.tone, item.text])).toEqual([
      ['independence', 'red', '1 engagement is marked Not independent \u2014 reassign or decline (GAGAS Ch. 3).'],
      ['findings', 'red', '1 finding is past due.'],
      ['independence', 'amber', '1 GAGAS engagement still needs an independence assessment.'],
      ['staff', 'amber', '1 auditor finished a year under the 20-hour CPE minimum.'],
      ['monitoring', 'amber', 'External peer review is due within six months.'],
      ['evaluation', 'amber', '1 deficiency from a signed QM evaluation still awaits remediation.'],
      // Cy only: Bob, who worked in January before leaving, is listed on the Independence page but no longer asked.
      ['independence', 'amber', '1 staff member hasn\u2019t affirmed independence for 2026.'],
      ['independence', 'amber', '1 engagement independence statement is outstanding.'],
      ['plan', 'amber', '1 quality-plan activity is past its target date.'],
      ['quality', 'amber', 'The quality-management register is empty \u2014 load the GAGAS starter pack.'],
      ['policies', 'amber', 'No written QM policies on file \u2014 load the policy starter pack.'],
      ['evaluation', 'amber', 'The FY2026 QM evaluation hasn\u2019t been started.'],
    ]);

    const figures = dashboardFigures(data, TODAY, CLOCK);
    const tiles = dashboardTiles(figures);
    expect(tiles.map((tile) => [tile.value, tile.sub, tile.flag?.text ?? null]).slice(0, 4)).toEqual([
      ['3', '1 active in 2026', null],
      ['1 of 2', 'GAGAS engagements assessed', '1 not independent'],
      ['1', 'open in 2026', '1 overdue'],
      ['2', 'active auditors', '1 under 20 h/yr'],
    ]);
    expect(tiles[6]).toMatchObject({ value: '1 of 3', sub: '2026 quality activities performed', flag: { text: '1 past target' } });
    expect(tiles[7]).toMatchObject({ value: '1', sub: 'communication to governance in 2026 \u00b7 1 member' });

    // A year still to come asks for no affirmations; the year before has its own figures.
    expect(dashboardFigures(await loadDashboard(client, 2027), TODAY, CLOCK).missingAffirmations).toBe(0);
    const before = dashboardFigures(await loadDashboard(client, 2025), TODAY, CLOCK);
    // Bob, who left in 2026, worked all of 2025, but is no longer there to ask.
    expect([before.yearEngagements, before.overdueFindings, before.missingAffirmations]).toEqual([1, 1, 2]);
    expect(attentionItems(before).some((item) => item.text.startsWith('The FY2025'))).toBe(false);
  });

  // The cases below share the database with those above: each reads only its own records.

  it('counts the open deficiencies of signed evaluations only, never those of a draft', async () => {
    const deficiency = (evaluationId: string, description: string) =>
      client.createQualityDeficiency({ evaluationId, component: 'MonitoringRemediation', severity: 'Deficiency', description });
    const signed = await client.createQualityEvaluation({ periodLabel: 'FY2024' });
    await deficiency(signed.id, 'Open since signing');
    const remediated = await deficiency(signed.id, 'Remediated since signing');
    await client.signQualityEvaluation(signed.id, { conclusion: 'AchievesExceptFor', conclusionBasis: 'Two deficiencies.', signedByName: 'Jo Park', signedByTitle: 'CAE' });
    await client.closeQualityDeficiency(remediated.id);
    const draft = await client.createQualityEvaluation({ periodLabel: 'FY2030' });
    await deficiency(draft.id, 'Written in a draft');
    await deficiency(draft.id, 'Also written in a draft');

    const data = await loadDashboard(client, 2026);
    const mine = new Set([signed.id, draft.id]);
    data.evaluations = data.evaluations.filter((evaluation) => mine.has(evaluation.id));
    data.deficiencies = data.deficiencies.filter((found) => mine.has(found.evaluationId));
    const figures = dashboardFigures(data, TODAY, CLOCK);
    expect(figures.openDeficiencies).toBe(1);
    expect(attentionItems(figures).map((item) => item.text)).toContain('1 deficiency from a signed QM evaluation still awaits remediation.');
  });

  it('counts under the yearly minimum by each person’s CPE setting, as the staff page shows it', async () => {
    // 2032 has ended by this clock: anyone owing it 20 hours and without them is counted.
    const clock = new Date('2033-03-01T12:00:00');
    const shortCount = async () => dashboardFigures(await loadDashboard(client, 2033), day('2033-03-01'), clock).cpeShort;
    const before = await shortCount();

    await client.createStaff({ displayName: 'Hired 2033', email: 'h33@county.gov', roles: ['Staff'], gagasFrom: day('2033-01-01') });
    await client.createStaff({ displayName: 'Not subject', email: 'ns@county.gov', roles: ['Staff'], cpeBasis: 'NotSubject' });
    await client.createStaff({ displayName: 'Government only', email: 'go@county.gov', roles: ['Staff'], cpeBasis: 'GovernmentOnly' });
    const onLeave = await client.createStaff({ displayName: 'On leave', email: 'ol@county.gov', roles: ['Staff'] });
    await client.createCpeExemption(onLeave.id, { fromDate: day('2032-01-01'), toDate: day('2032-12-31'), reason: 'Military service' });
    expect(await shortCount()).toBe(before);

    await client.createStaff({ displayName: 'Full', email: 'full@county.gov', roles: ['Staff'] });
    expect(await shortCount()).toBe(before + 1);
  });

  it('counts a plan activity due today as not late, and one due the day before as late', async () => {
    const today = day('2031-06-15');
    for (const [activity, target] of [
      ['Due the day before', '2031-06-14'],
      ['Due today', '2031-06-15'],
      ['Due the day after', '2031-06-16'],
    ] as const) {
      await client.createQualityPlanItem({ year: 2031, activity, category: 'Monitoring', targetDate: day(target) });
    }
    const figures = dashboardFigures(await loadDashboard(client, 2031), today, new Date('2031-06-15T12:00:00'));
    expect([figures.planTotal, figures.planDone, figures.planLate]).toEqual([3, 0, 1]);
    expect(attentionItems(figures).map((item) => item.text)).toContain('1 quality-plan activity is past its target date.');
    expect(dashboardTiles(figures).find((tile) => tile.opens === 'plan')).toMatchObject({ value: '0 of 3', flag: { text: '1 past target' } });
  });

  it('judges an engagement by its first assessment, as the Independence page shows it', async () => {
    const audit = await client.createEngagement({ title: 'Twice assessed', category: 'PerformanceAudit', year: 2032 });
    // The first, still a draft, is the engagement's; a second one recorded later is not.
    await client.createIndependenceAssessment(audit.id);
    const second = await client.createIndependenceAssessment(audit.id);
    await client.updateIndependence(second.id, { determination: 'NotIndependent', status: 'Completed' });
    const figures = dashboardFigures(await loadDashboard(client, 2032), TODAY, CLOCK);
    expect([figures.gagasEngagements, figures.assessed, figures.notIndependent]).toEqual([1, 0, 0]);
  });
});
