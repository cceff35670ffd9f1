// Every one of the 95 operations, once, in a fresh database: each result must
// have exactly the fields of its record kind, with values of the right sort.
import { expect, it } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import type { DataClient } from '../data-client';
import { createDatabaseClient } from './database-client';
import { hostCommands } from '../host-commands';

type Sort = 'text' | 'number' | 'boolean' | 'date' | 'list' | 'object';
/** A field's sort; a trailing '?' allows null, a leading '~' allows the key to be absent. */
type Shape = Record<string, `${'' | '~'}${Sort}${'' | '?'}`>;

const tenant = { id: 'text', tenantId: 'text' } as const;
const shapes = {
  Staff: { ...tenant, email: 'text', displayName: 'text', roles: 'list', createdAt: 'date', updatedAt: 'date', separationDate: 'date?', cpeBasis: 'text', gagasFrom: 'date?', cpeExemptions: 'list' },
  CpeExemption: { id: 'text', staffId: 'text', fromDate: 'date', toDate: 'date', reason: 'text' },
  CpeEvent: { ...tenant, userId: 'text', eventDate: 'date', topic: 'text', minutes: 'number', category: 'text', provider: 'text?', notes: 'text?', createdAt: 'date', updatedAt: 'date' },
  Engagement: { ...tenant, title: 'text', entity: '~text', category: 'text', status: 'text', year: 'number' },
  EngagementStaffing: { ...tenant, engagementId: 'text', staffId: 'text', role: 'text?', signedOn: 'date?', note: 'text?' },
  IndependenceAffirmation: { ...tenant, staffId: 'text', year: 'number', receivedOn: 'date', note: 'text?' },
  IndependenceAssessment: { ...tenant, auditId: 'text', status: 'text', determination: 'text?', notes: 'text?', performedBy: 'text?', performedAt: 'date?', threats: 'object', createdAt: 'date', updatedAt: 'date' },
  Finding: { ...tenant, auditId: 'text?', shortId: 'text', title: 'text', severity: 'text', status: 'text', category: 'text?', owner: 'text?', assignee: 'text?', identifiedAt: 'date', dueDate: 'date?', resolvedAt: 'date?', framework: 'text', condition: 'text?', criteria: 'text?', cause: 'text?', consequence: 'text?', corrective: 'text?', actionPlan: 'text?', workPaperRef: 'text?', autoFlagged: 'boolean', isOverdue: 'boolean', createdAt: 'date', updatedAt: 'date' },
  QualityObjective: { ...tenant, component: 'text', code: 'text?', text: 'text', sortOrder: 'number' },
  QualityRisk: { id: 'text', objectiveId: 'text', description: 'text', likelihood: 'text', impact: 'text' },
  QualityResponse: { id: 'text', riskId: 'text', description: 'text', ownerUserId: '~text' },
  QmPolicy: { ...tenant, component: 'text', code: 'text?', title: 'text', body: 'text', sortOrder: 'number', lastReviewedAt: 'date?', updatedAt: 'date' },
  QualityPlanItem: { ...tenant, year: 'number', activity: 'text', category: 'text', code: 'text?', owner: 'text?', targetDate: 'date', completedOn: 'date?', note: 'text?' },
  CommitteeMember: { ...tenant, name: 'text', role: 'text?', termStart: 'date?', termEnd: 'date?', note: 'text?' },
  CommitteeCommunication: { ...tenant, commDate: 'date', type: 'text', subject: 'text', method: 'text?', note: 'text?' },
  SeedResult: { added: 'number', skippedExisting: 'number' },
  PeerReview: { ...tenant, reviewingOrg: 'text', reviewDate: 'date', rating: 'text', scope: 'text?', notes: 'text?', reportUrl: 'text?', createdAt: 'date', updatedAt: 'date' },
  QcInspection: { ...tenant, auditId: 'text', inspectionDate: 'date', inspectorName: 'text', scope: 'text?', findings: 'text?', correctiveActions: 'text?', reviewAreas: 'list', status: 'text', closedAt: 'date?', createdAt: 'date', updatedAt: 'date' },
  QualityEvaluation: { ...tenant, periodLabel: 'text', status: 'text', conclusion: 'text?', conclusionBasis: 'text?', signedByName: 'text?', signedByTitle: 'text?', signedAt: 'date?', registerSnapshot: 'object?', contentDigest: 'text?' },
  QualityDeficiency: { ...tenant, evaluationId: 'text', component: 'text', severity: 'text', description: 'text', rootCause: 'text?', remediation: 'text?', remediatedAt: 'date?' },
  HistoryEntry: { id: 'number', changedAt: 'text', table: 'text', recordId: 'text', operation: 'text', changes: 'object', afterSigning: 'boolean', recordLabel: 'text?', attachedTo: 'object?' },
  HistorySize: { entries: 'number', bytes: 'number' },
  LastChange: { table: 'text', recordId: 'text?', lastId: 'number' },
  CpeYearFigures: { staffId: 'text', year: 'number', category: 'text', minutes: 'number' },
  FindingSummary: { id: 'text', auditId: 'text?', shortId: 'text', title: 'text', severity: 'text', status: 'text', dueDate: 'date?', isOverdue: 'boolean' },
  FindingCount: { status: 'text', dueDate: 'date?', isOverdue: 'boolean', count: 'number' },
  RecordCounts: { engagements: 'number', qualityObjectives: 'number', qualityRisks: 'number', qualityResponses: 'number', committeeMembers: 'number' },
  Attachment: { id: 'text', recordTable: 'text', recordId: 'text', fileName: 'text', mediaType: 'text', size: 'number', sha256: 'text', attachedAt: 'date' },
  AppSettings: { organizationName: 'text', organizationHead: 'text', updateCheckOptIn: 'boolean', themePreference: 'text' },
} satisfies Record<string, Shape>;
type Kind = keyof typeof shapes;

function sortOf(value: unknown): Sort | 'null' | 'other' {
  if (value === null) return 'null';
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? 'other' : 'date';
  if (Array.isArray(value)) return 'list';
  switch (typeof value) {
    case 'string': return 'text';
    case 'number': return Number.isFinite(value) ? 'number' : 'other';
    case 'boolean': return 'boolean';
    case 'object': return 'object';
    default: return 'other';
  }
}

function expectKind(kind: Kind, record: unknown): void {
  const shape: Shape = shapes[kind];
  expect(sortOf(record), kind).toBe('object');
  const fields = record as Record<string, unknown>;
  const required = Object.entries(shape).filter(([, sort]) => !sort.startsWith('~')).map(([key]) => key);
  expect(Object.keys(fields).filter((key) => !(key in shape)), `${kind}: unexpected fields`).toEqual([]);
  for (const key of required) expect(fields, `${kind}.${key}`).toHaveProperty(key);
  for (const [key, spec] of Object.entries(shape)) {
    if (!(key in fields)) continue;
    const nullable = spec.endsWith('?');
    const sort = spec.replace(/[~?]/g, '');
    const actual = sortOf(fields[key]);
    expect(actual === sort || (nullable && actual === 'null'), `${kind}.${key}: ${actual} where ${spec} was expected`).toBe(true);
  }
}

function expectList(kind: Kind, records: unknown, atLeast = 1): void {
  expect(Array.isArray(records), `${kind} list`).toBe(true);
  expect((records as unknown[]).length, `${kind} list length`).toBeGreaterThanOrEqual(atLeast);
  for (const record of records as unknown[]) expectKind(kind, record);
}

const host = useDevhost();

/** The ids stored in a table, read straight through the bridge. */
async function storedIds(table: string): Promise<string[]> {
  const rows = (await host.invoke(hostCommands.select, {
    db: 'sqlite:tarnwick.db',
    query: `SELECT id FROM ${table} ORDER BY id`,
    values: [],
  })) as { id: string }[];
  return rows.map((row) => row.id);
}

it('runs all 95 operations once, each result of its record kind', async () => {
  const called = new Set<string>();
  const inner = createDatabaseClient();
  const client = new Proxy(inner, {
    get(target, property, receiver) {
      const value = Reflect.get(target, property, receiver);
      if (typeof value !== 'function') return value;
      return (...args: unknown[]) => {
        called.add(String(property));
        return (value as (...a: unknown[]) => unknown)(...args);
      };
    },
  }) as DataClient;
  const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

  // Staff and CPE
  const ann = await client.createStaff({ email: 'ann@example.gov', displayName: 'Ann Auditor', roles: ['CAE'] });
  expectKind('Staff', ann);
  const bob = await client.createStaff({ email: 'bob@example.gov', displayName: 'Bob Reviewer', roles: ['Staff'] });
  expectKind('Staff', await client.updateStaff(bob.id, { separationDate: day('2026-06-30') }));
  expectList('Staff', await client.listStaff(), 2);
  const cpe = await client.createCpeEvent(ann.id, { eventDate: day('2026-02-10'), topic: 'GAGAS update', hours: 2, category: 'Government' });
  expectKind('CpeEvent', cpe);
  expectKind('CpeEvent', await client.updateCpeEvent(cpe.id, { notes: 'webinar' }));
  expectList('CpeEvent', await client.listCpeEvents(ann.id));
  const exemption = await client.createCpeExemption(ann.id, { fromDate: day('2026-03-01'), toDate: day('2026-05-31'), reason: 'Military service' });
  expectKind('CpeExemption', exemption);
  expectList('CpeYearFigures', await client.listCpeFigures({ first: 2025, last: 2026 }));

  // Engagements, team, affirmations, assessments
  const engagement = await client.createEngagement({ title: 'Payroll audit', category: 'PerformanceAudit', status: 'Active', year: 2026 });
  expectKind('Engagement', engagement);
  expectKind('Engagement', await client.updateEngagement(engagement.id, { entity: 'County Treasurer' }));
  expectList('Engagement', await client.listEngagements());
  const team = await client.assignEngagementStaff({ engagementId: engagement.id, staffId: ann.id, role: 'Lead' });
  expectKind('EngagementStaffing', team);
  expectKind('EngagementStaffing', await client.updateEngagementStaff(team.id, { signedOn: day('2026-02-12') }));
  expectList('EngagementStaffing', await client.listEngagementStaff(engagement.id));
  const affirmation = await client.recordIndependenceAffirmation({ staffId: ann.id, year: 2026, receivedOn: day('2026-01-15') });
  expectKind('IndependenceAffirmation', affirmation);
  expectList('IndependenceAffirmation', await client.listIndependenceAffirmations(2026));
  const assessment = await client.createIndependenceAssessment(engagement.id);
  expectKind('IndependenceAssessment', assessment);
  expectKind('IndependenceAssessment', await client.updateIndependence(assessment.id, { status: 'Completed', determination: 'Independent' }));
  expectKind('IndependenceAssessment', await client.updateIndependenceThreat(assessment.id, 'Familiarity', { isPresent: true, safeguards: 'rotation' }));
  expectList('IndependenceAssessment', await client.listIndependence(engagement.id));

  // Findings
  const finding = await client.createFinding({ engagementId: engagement.id, title: 'Late reconciliations', severity: 'High', identifiedAt: day('2026-03-01') });
  expectKind('Finding', finding);
  expectKind('Finding', await client.updateFinding(finding.id, { status: 'Remediated' }));
  expectList('Finding', await client.listFindings());
  expectList('FindingSummary', await client.listFindingSummaries());
  expectList('FindingCount', await client.countFindings(2026));

  // Attachments, on the finding
  const attachment = await client.attachFile('finding', finding.id, new File(['scanned reply'], 'reply.pdf', { type: 'application/pdf' }));
  expectKind('Attachment', attachment);
  expectList('Attachment', await client.listAttachments('finding'));
  expect(await (await client.readAttachment(attachment.id)).text()).toBe('scanned reply');
  expect(await client.checkAttachment(attachment.id)).toBe('ok');
  await client.openAttachment(attachment.id);
  const exported = await client.exportEvidence('Evidence', [{ id: attachment.id, name: '01 reply.pdf' }]);
  expect(exported.files).toEqual([{ name: '01 reply.pdf', sha256: attachment.sha256 }]);
  await client.removeAttachment(attachment.id);
  expect(await storedIds('attachment')).toEqual([]);

  // Quality register, policies, plan, committee
  expectKind('SeedResult', await client.seedQmgStarterPack());
  const objective = await client.createQualityObjective({ component: 'Resources', text: 'Our own objective.' });
  expectKind('QualityObjective', objective);
  expectKind('QualityObjective', await client.updateQualityObjective(objective.id, { sortOrder: 99 }));
  expectList('QualityObjective', await client.listQualityObjectives(), 31);
  const risk = await client.createQualityRisk({ objectiveId: objective.id, description: 'Turnover', likelihood: 'Medium', impact: 'High' });
  expectKind('QualityRisk', risk);
  expectKind('QualityRisk', await client.updateQualityRisk(risk.id, { impact: 'Low' }));
  expectList('QualityRisk', await client.listQualityRisks(objective.id));
  const response = await client.createQualityResponse({ riskId: risk.id, description: 'Cross-train staff' });
  expectKind('QualityResponse', response);
  expectKind('QualityResponse', await client.updateQualityResponse(response.id, { description: 'Cross-train two staff' }));
  expectList('QualityResponse', await client.listQualityResponses(risk.id));
  expectKind('SeedResult', await client.seedQmPolicyPack());
  const policy = await client.createQmPolicy({ component: 'Resources', title: 'Hiring', body: 'We hire well.' });
  expectKind('QmPolicy', policy);
  expectKind('QmPolicy', await client.updateQmPolicy(policy.id, { title: 'Hiring and retention' }));
  expectKind('QmPolicy', await client.markQmPolicyReviewed(policy.id));
  expectList('QmPolicy', await client.listQmPolicies(), 9);
  const member = await client.createCommitteeMember({ name: 'Carol Chair', role: 'Chair' });
  expectKind('CommitteeMember', member);
  expectKind('CommitteeMember', await client.updateCommitteeMember(member.id, { termStart: day('2024-01-01') }));
  expectList('CommitteeMember', await client.listCommitteeMembers());
  const comm = await client.createCommitteeComm({ commDate: day('2026-01-20'), type: 'Audit plan', subject: '2026 audit plan' });
  expectKind('CommitteeCommunication', comm);
  expectKind('CommitteeCommunication', await client.updateCommitteeComm(comm.id, { method: 'Meeting' }));
  expectList('CommitteeCommunication', await client.listCommitteeComms(2026));
  expectKind('SeedResult', await client.seedQualityPlanStarter(2026));
  const planItem = await client.createQualityPlanItem({ year: 2026, activity: 'Extra review', category: 'Other', targetDate: day('2026-09-01') });
  expectKind('QualityPlanItem', planItem);
  expectKind('QualityPlanItem', await client.updateQualityPlanItem(planItem.id, { completedOn: day('2026-09-02') }));
  expectList('QualityPlanItem', await client.listQualityPlanItems(2026), 9);

  // Monitoring and evaluation
  const review = await client.createPeerReview({ reviewingOrg: 'State peer review board', reviewDate: day('2024-09-15'), rating: 'Pass' });
  expectKind('PeerReview', review);
  expectKind('PeerReview', await client.updatePeerReview(review.id, { scope: 'All GAGAS engagements' }));
  expectList('PeerReview', await client.listPeerReviews());
  const inspection = await client.createInspection({ auditId: engagement.id, inspectionDate: day('2026-05-12'), inspectorName: 'Dana Inspector' });
  expectKind('QcInspection', inspection);
  expectKind('QcInspection', await client.updateInspection(inspection.id, { status: 'Closed' }));
  expectList('QcInspection', await client.listInspections());
  const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY 2026' });
  expectKind('QualityEvaluation', evaluation);
  const deficiency = await client.createQualityDeficiency({ evaluationId: evaluation.id, component: 'Resources', severity: 'Deficiency', description: 'CPE tracking gaps' });
  expectKind('QualityDeficiency', deficiency);
  expectKind('QualityDeficiency', await client.closeQualityDeficiency(deficiency.id));
  expectKind('QualityDeficiency', await client.reopenQualityDeficiency(deficiency.id));
  expectList('QualityDeficiency', await client.listQualityDeficiencies(evaluation.id));
  await client.deleteQualityDeficiency(deficiency.id);
  const signed = await client.signQualityEvaluation(evaluation.id, {
    conclusion: 'Achieves',
    conclusionBasis: 'Monitoring found no deficiencies.',
    signedByName: 'Ann Auditor',
    signedByTitle: 'County Auditor',
  });
  expectKind('QualityEvaluation', signed);
  expect(sortOf(signed.registerSnapshot)).toBe('object');
  expect(sortOf(signed.contentDigest)).toBe('text');
  expectList('QualityEvaluation', await client.listQualityEvaluations());
  const draft = await client.createQualityEvaluation({ periodLabel: 'FY 2027' });
  await client.deleteQualityEvaluation(draft.id);

  expectKind('RecordCounts', await client.countRecords());

  // Settings
  expectKind('AppSettings', await client.getSettings());
  expectKind('AppSettings', await client.updateSettings({ organizationName: 'County Auditor' }));

  // Deletes last, children before the parents that refuse them; each must
  // remove exactly its own row.
  const deletes: [table: string, id: string, remove: () => Promise<void>][] = [
    ['qc_inspection', inspection.id, () => client.deleteInspection(inspection.id)],
    ['peer_review', review.id, () => client.deletePeerReview(review.id)],
    ['finding', finding.id, () => client.deleteFinding(finding.id)],
    ['quality_plan_item', planItem.id, () => client.deleteQualityPlanItem(planItem.id)],
    ['committee_communication', comm.id, () => client.deleteCommitteeComm(comm.id)],
    ['committee_member', member.id, () => client.deleteCommitteeMember(member.id)],
    ['qm_policy', policy.id, () => client.deleteQmPolicy(policy.id)],
    ['quality_response', response.id, () => client.deleteQualityResponse(response.id)],
    ['quality_risk', risk.id, () => client.deleteQualityRisk(risk.id)],
    ['quality_objective', objective.id, () => client.deleteQualityObjective(objective.id)],
    ['independence_affirmation', affirmation.id, () => client.deleteIndependenceAffirmation(affirmation.id)],
    ['engagement_staff', team.id, () => client.removeEngagementStaff(team.id)],
    ['engagement', engagement.id, () => client.deleteEngagement(engagement.id)],
    ['cpe_event', cpe.id, () => client.deleteCpeEvent(cpe.id)],
    ['cpe_exemption', exemption.id, () => client.deleteCpeExemption(exemption.id)],
    ['staff', bob.id, () => client.deleteStaff(bob.id)],
    ['staff', ann.id, () => client.deleteStaff(ann.id)],
  ];
  for (const [table, id, remove] of deletes) {
    const before = await storedIds(table);
    expect(before, `${table} holds ${id} before its delete`).toContain(id);
    await remove();
    expect(await storedIds(table), `${table} after deleting ${id}`).toEqual(before.filter((stored) => stored !== id));
  }
  // The history holds all of it, the deleted finding named by its last title.
  expectList('HistoryEntry', await client.listRecordHistory('finding', finding.id), 2);
  expectList('HistoryEntry', await client.listRecentChanges({ page: 'findings' }), 2);
  expectKind('HistorySize', await client.getHistorySize());
  expectList('LastChange', await client.listLastChanges({ records: ['finding'], tables: ['finding'] }), 2);
  // The engagement took its assessment with it; the evaluation its snapshot, nothing else.
  expect(await storedIds('independence_assessment')).toEqual([]);
  expect(await storedIds('quality_evaluation')).toEqual([signed.id]);

  const operations = Object.keys(inner).filter((key) => key !== 'mode');
  expect(operations).toHaveLength(95);
  expect(operations.filter((name) => !called.has(name))).toEqual([]);
});
