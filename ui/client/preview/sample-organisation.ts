// The sample organisation the browser preview starts from: a small county
// audit office part-way through 2026. Every call builds it afresh, so a
// reload (or a new preview client) starts from the same state.
import { TENANT_ID } from '../conventions/ids';
import type { CpeCategory, FindingSeverity, FindingStatus, ReviewAreaResult } from '../conventions/value-sets';
import { freshThreats, frameworkForCategory, type Engagement, type IndependenceAssessment } from '../records/engagements';
import { findingShortId, isFindingOverdue, type Finding } from '../records/findings';
import type { QcReviewAreaKey } from '../records/monitoring';
import type { CommitteeMember, QualityPlanItem } from '../records/quality';
import type { CpeEvent, Staff } from '../records/staff';
import { planItemForYear, planStarterPack } from '../../content';
import type { PreviewStore } from './preview-store';

/** UTC midnight of a YYYY-MM-DD day, the form every stored calendar date takes. */
const day = (text: string): Date => new Date(`${text}T00:00:00.000Z`);

const SAMPLE_YEAR = 2026;

function sampleStaff(): Staff[] {
  const joined = day('2026-01-01');
  const person = (serial: number, displayName: string, email: string, role: string): Staff => ({
    id: `stf_${serial}`,
    tenantId: TENANT_ID,
    email,
    displayName,
    roles: [role],
    createdAt: new Date(joined),
    updatedAt: new Date(joined),
    separationDate: null,
    cpeBasis: 'Full',
    gagasFrom: null,
    cpeExemptions: [],
  });
  return [
    person(1, 'Dana Whitcombe', 'dana.whitcombe@caldercounty.example', 'CAE'),
    person(2, 'Marcus Oyelaran', 'marcus.oyelaran@caldercounty.example', 'Senior'),
    person(3, 'Priya Natarajan', 'priya.natarajan@caldercounty.example', 'Staff'),
  ];
}

function sampleCpeEvents(): CpeEvent[] {
  const entries: [string, string, string, number, CpeCategory, string | null][] = [
    ['stf_1', '2026-02-10', 'Yellow Book 2024: quality management for audit organizations', 480, 'Government', 'State Society of Government Auditors'],
    ['stf_1', '2026-03-18', 'Communicating with the audit committee under GAGAS', 120, 'Government', 'State Society of Government Auditors'],
    ['stf_1', '2026-04-22', 'Data analytics for auditors', 600, 'General', 'Northfield Community College'],
    ['stf_1', '2026-05-14', 'Fraud risk in county procurement', 240, 'Government', 'Regional Association of Local Auditors'],
    ['stf_2', '2026-02-25', 'Performance audit methodology workshop', 360, 'Government', 'Regional Association of Local Auditors'],
    ['stf_2', '2026-04-08', 'Writing clear and concise audit reports', 180, 'General', null],
    ['stf_3', '2026-03-11', 'Internal control fundamentals for government', 300, 'Government', 'State Society of Government Auditors'],
  ];
  return entries.map(([userId, date, topic, minutes, category, provider], index) => ({
    id: `cpe_${index + 1}`,
    tenantId: TENANT_ID,
    userId,
    eventDate: day(date),
    topic,
    minutes,
    category,
    provider,
    notes: null,
    createdAt: day(date),
    updatedAt: day(date),
  }));
}

function sampleEngagements(): Engagement[] {
  return [
    {
      id: 'eng_1',
      tenantId: TENANT_ID,
      title: 'Fleet Fuel Card Program',
      entity: 'Public Works — Fleet Services',
      category: 'PerformanceAudit',
      status: 'Active',
      year: SAMPLE_YEAR,
    },
    {
      id: 'eng_2',
      tenantId: TENANT_ID,
      title: 'Jail Medical Services Contract',
      entity: 'Sheriff’s Office',
      category: 'PerformanceAudit',
      status: 'Active',
      year: SAMPLE_YEAR,
    },
    {
      id: 'eng_3',
      tenantId: TENANT_ID,
      title: 'Payroll Overtime Advisory Review',
      entity: 'Human Resources',
      category: 'NonGagasEngagement',
      status: 'Planned',
      year: SAMPLE_YEAR,
    },
  ];
}

function sampleAssessments(): IndependenceAssessment[] {
  const withSafeguards = freshThreats();
  withSafeguards.Familiarity = {
    isPresent: true,
    safeguards:
      'The lead does not test transactions approved during his spouse’s time in Fleet Services; the County Auditor reviews that work.',
  };
  return [
    {
      id: 'ind_1',
      tenantId: TENANT_ID,
      auditId: 'eng_1',
      status: 'Completed',
      determination: 'IndependentWithSafeguards',
      notes: 'The lead’s spouse worked in Fleet Services until 2024.',
      performedBy: null,
      performedAt: day('2026-02-13'),
      threats: withSafeguards,
      createdAt: day('2026-02-11'),
      updatedAt: day('2026-02-13'),
    },
    {
      id: 'ind_2',
      tenantId: TENANT_ID,
      auditId: 'eng_2',
      status: 'Completed',
      determination: 'Independent',
      notes: null,
      performedBy: null,
      performedAt: day('2026-03-09'),
      threats: freshThreats(),
      createdAt: day('2026-03-06'),
      updatedAt: day('2026-03-09'),
    },
  ];
}

interface SampleFinding {
  auditId: string;
  title: string;
  severity: FindingSeverity;
  status: FindingStatus;
  category: string;
  identifiedAt: string;
  dueDate: string;
  updatedAt: string;
  condition: string;
  criteria: string;
  cause: string;
  consequence: string;
  corrective: string;
}

function sampleFindings(engagements: readonly Engagement[]): Finding[] {
  const findings: SampleFinding[] = [
    {
      auditId: 'eng_1',
      title: 'Fuel cards stay active after employees leave',
      severity: 'High',
      status: 'Open',
      category: 'Internal control',
      identifiedAt: '2026-03-24',
      dueDate: '2026-05-29',
      updatedAt: '2026-03-24',
      condition: 'Fourteen of 212 active fuel cards belonged to employees who had left the county, four of them used after the departure date.',
      criteria: 'The fleet card procedure requires a card to be deactivated on the holder’s last day of work.',
      cause: 'Human Resources does not notify Fleet Services of departures, and no one compares the card list to the payroll roster.',
      consequence: 'Purchases of $6,480 were made on cards of former employees.',
      corrective: 'Fleet Services should deactivate cards from a monthly departure report and reconcile the card list to payroll each quarter.',
    },
    {
      auditId: 'eng_2',
      title: 'Contracted nurse staffing not met and no credit taken',
      severity: 'High',
      status: 'Open',
      category: 'Contract monitoring',
      identifiedAt: '2026-04-16',
      dueDate: '2026-07-31',
      updatedAt: '2026-04-16',
      condition: 'In 9 of 12 months reviewed, the contractor staffed fewer nursing hours than the contract requires.',
      criteria: 'The contract requires 1,460 nursing hours a month and a credit to the county for each hour short.',
      cause: 'The Sheriff’s Office receives the staffing reports but does not compare them with the contracted hours.',
      consequence: 'The county paid for 1,115 nursing hours that were not provided, and inmate care may have been delayed.',
      corrective: 'The Sheriff’s Office should review the monthly staffing reports and claim the contractual credits.',
    },
    {
      auditId: 'eng_1',
      title: 'Fuel purchases not reconciled to vehicle mileage',
      severity: 'Medium',
      status: 'InRemediation',
      category: 'Internal control',
      identifiedAt: '2026-04-02',
      dueDate: '2026-06-30',
      updatedAt: '2026-05-05',
      condition: 'Fuel purchases are not compared with the mileage recorded for each vehicle.',
      criteria: 'Sound internal control calls for a periodic comparison of fuel consumed with distance driven.',
      cause: 'The fleet system records mileage, but no report joins it with the fuel card data.',
      consequence: 'Fuel bought for personal use, or for another vehicle, would go unnoticed.',
      corrective: 'Fleet Services should produce a monthly fuel-per-mile report and follow up on outliers.',
    },
  ];
  return findings.map((sample, index) => {
    const engagement = engagements.find((candidate) => candidate.id === sample.auditId);
    const dueDate = day(sample.dueDate);
    return {
      id: `fnd_${index + 1}`,
      tenantId: TENANT_ID,
      auditId: sample.auditId,
      shortId: findingShortId(index + 1),
      title: sample.title,
      severity: sample.severity,
      status: sample.status,
      category: sample.category,
      owner: null,
      assignee: null,
      identifiedAt: day(sample.identifiedAt),
      dueDate,
      resolvedAt: null,
      framework: engagement ? frameworkForCategory(engagement.category) : 'IIA',
      condition: sample.condition,
      criteria: sample.criteria,
      cause: sample.cause,
      consequence: sample.consequence,
      corrective: sample.corrective,
      actionPlan: null,
      workPaperRef: null,
      autoFlagged: false,
      isOverdue: isFindingOverdue({ dueDate, status: sample.status }),
      createdAt: day(sample.identifiedAt),
      updatedAt: day(sample.updatedAt),
    };
  });
}

function sampleCommitteeMembers(): CommitteeMember[] {
  const member = (
    serial: number,
    name: string,
    role: string,
    termStart: string,
    termEnd: string | null,
    note: string | null,
  ): CommitteeMember => ({
    id: `cmm_${serial}`,
    tenantId: TENANT_ID,
    name,
    role,
    termStart: day(termStart),
    termEnd: termEnd === null ? null : day(termEnd),
    note,
  });
  return [
    member(1, 'Harold Ames', 'Chair', '2024-01-01', '2027-12-31', null),
    member(2, 'Linda Petrakis', 'Member', '2023-01-01', '2026-12-31', null),
    member(3, 'Samuel Reyes', 'Member', '2025-01-01', null, 'Public member; serves until the board appoints a successor.'),
  ];
}

function samplePlanItems(): QualityPlanItem[] {
  const items: [string, string | null, string | null][] = [
    ['QP-AFF', 'Dana Whitcombe', '2026-01-18'],
    ['QP-CPE-MID', 'Marcus Oyelaran', null],
    ['QP-EVAL', 'Dana Whitcombe', null],
  ];
  return items.map(([code, owner, completedOn], index) => {
    const row = planStarterPack.find((candidate) => candidate.code === code);
    if (!row) throw new Error(`no starter plan row ${code}`);
    const dated = planItemForYear(row, SAMPLE_YEAR);
    return {
      id: `qpi_${index + 1}`,
      tenantId: TENANT_ID,
      year: dated.year,
      activity: dated.activity,
      category: dated.category,
      code: dated.code,
      owner,
      targetDate: dated.targetDate,
      completedOn: completedOn === null ? null : day(completedOn),
      note: null,
    };
  });
}

export function createSampleStore(): PreviewStore {
  const engagements = sampleEngagements();
  // The checklist order of the inspection form.
  const reviewAreas: { key: QcReviewAreaKey; result: ReviewAreaResult; note: string | null }[] = [
    { key: 'evidence', result: 'Satisfactory', note: null },
    { key: 'reporting', result: 'Satisfactory', note: null },
    { key: 'documentation', result: 'Concern', note: 'The sampling rationale for fuel transactions is missing from the lead sheet.' },
  ];
  return {
    staff: sampleStaff(),
    cpeEvents: sampleCpeEvents(),
    cpeExemptions: [],
    engagements,
    engagementStaff: [
      { id: 'est_1', tenantId: TENANT_ID, engagementId: 'eng_1', staffId: 'stf_2', role: 'Lead', signedOn: day('2026-02-12'), note: null },
      { id: 'est_2', tenantId: TENANT_ID, engagementId: 'eng_1', staffId: 'stf_3', role: 'Staff', signedOn: null, note: null },
      { id: 'est_3', tenantId: TENANT_ID, engagementId: 'eng_2', staffId: 'stf_1', role: 'Lead', signedOn: day('2026-03-06'), note: null },
    ],
    affirmations: [
      { id: 'aff_1', tenantId: TENANT_ID, staffId: 'stf_1', year: SAMPLE_YEAR, receivedOn: day('2026-01-15'), note: null },
      { id: 'aff_2', tenantId: TENANT_ID, staffId: 'stf_2', year: SAMPLE_YEAR, receivedOn: day('2026-01-18'), note: null },
    ],
    assessments: sampleAssessments(),
    findings: sampleFindings(engagements),
    findingCounter: 0,
    objectives: [],
    risks: [],
    responses: [],
    policies: [],
    planItems: samplePlanItems(),
    committeeMembers: sampleCommitteeMembers(),
    committeeComms: [
      {
        id: 'cmc_1',
        tenantId: TENANT_ID,
        commDate: day('2026-01-20'),
        type: 'Audit plan',
        subject: 'The 2026 audit plan, presented and approved',
        method: 'Committee meeting',
        note: null,
      },
      {
        id: 'cmc_2',
        tenantId: TENANT_ID,
        commDate: day('2026-05-19'),
        type: 'Engagement results',
        subject: 'Findings F-001 to F-003 of the fleet fuel card and jail medical contract audits',
        method: 'Committee meeting',
        note: 'The chair asked for a follow-up on F-001 at the September meeting.',
      },
      {
        id: 'cmc_3',
        tenantId: TENANT_ID,
        commDate: day('2024-10-15'),
        type: 'Peer review results',
        subject: 'The 2024 external peer review report, rated pass',
        method: 'Memo',
        note: null,
      },
    ],
    peerReviews: [
      {
        id: 'pr_1',
        tenantId: TENANT_ID,
        reviewingOrg: 'Regional Association of Local Auditors',
        reviewDate: day('2024-09-15'),
        rating: 'Pass',
        scope: 'Audits and attestation engagements reported from 1 July 2021 to 30 June 2024',
        notes: 'No matters for a letter of comment.',
        reportUrl: 'https://caldercounty.example/auditor/peer-review-2024.pdf',
        createdAt: day('2024-09-30'),
        updatedAt: day('2024-09-30'),
      },
    ],
    inspections: [
      {
        id: 'insp_1',
        tenantId: TENANT_ID,
        auditId: 'eng_1',
        inspectionDate: day('2026-05-12'),
        inspectorName: 'Elena Brandt, Harwick County Auditor’s Office',
        scope: 'Planning, evidence, reporting and documentation of the fleet fuel card audit',
        findings: 'The evidence supports the draft findings, but the work papers do not record why the fuel transactions were sampled as they were.',
        correctiveActions: 'The lead documents the sampling rationale in the planning memo before the report is issued.',
        reviewAreas,
        status: 'Open',
        closedAt: null,
        createdAt: day('2026-05-12'),
        updatedAt: day('2026-05-12'),
      },
    ],
    evaluations: [],
    deficiencies: [],
    settings: {
      organizationName: 'Calder County Office of the County Auditor',
      organizationHead: 'Dana Whitcombe, County Auditor',
      updateCheckOptIn: false,
      themePreference: 'system',
    },
    attachments: [],
    attachmentBytes: new Map(),
  };
}
