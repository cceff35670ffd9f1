// The packet's period, its CPE window and every section's rows, worked out
// from the loaded records so the page only draws strings.
import type { Engagement, IndependenceAffirmation, IndependenceAssessment, EngagementStaffing } from '../../client/records/engagements';
import { isGagasCategory } from '../../client/records/engagements';
import type { FindingSummary } from '../../client/records/findings';
import type { PeerReview, QcInspection, QualityEvaluation } from '../../client/records/monitoring';
import type {
  CommitteeCommunication,
  CommitteeMember,
  QmPolicy,
  QualityObjective,
  QualityPlanItem,
  QualityResponse,
  QualityRisk,
} from '../../client/records/quality';
import type { AppSettings } from '../../client/records/settings';
import type { Attachment } from '../../client/records/attachments';
import type { CpeEvent, Staff } from '../../client/records/staff';
import { fileSizeText } from '../../kit/attachments';
import { cpeStanding, hoursForPacket, requirementBasisText, type CpeEntryFigures, type Standing } from '../../client/rules/cpe-standing';
import { peerReviewDueStatus } from '../../client/rules/peer-review-due';
import { FORMER_STAFF_MEMBER as FORMER } from '../../kit/former-staff';
import { shortDateText } from '../../kit/shown-date';
import { determinationLabels } from '../independence/assessment-rules';
import { statusLabels as findingStatusLabels } from '../findings/finding-labels';
import { qcSummary, ratingLabels } from '../monitoring/monitoring-rules';

export interface PacketData {
  settings: AppSettings;
  staff: Staff[];
  /** Each person's CPE minutes by year and category, as entry figures, by staff id. */
  cpe: Map<string, CpeEntryFigures[]>;
  engagements: Engagement[];
  assessments: IndependenceAssessment[];
  objectives: QualityObjective[];
  risks: QualityRisk[];
  responses: QualityResponse[];
  policies: QmPolicy[];
  affirmations: IndependenceAffirmation[];
  staffing: EngagementStaffing[];
  planItems: QualityPlanItem[];
  members: CommitteeMember[];
  communications: CommitteeCommunication[];
  findings: FindingSummary[];
  peerReviews: PeerReview[];
  inspections: QcInspection[];
  /** Every attached file's record; the packet lists those of the records it shows. */
  attachments: Attachment[];
  /** The CPE entries, read only when some have files: their dates place them in the window. */
  cpeEntries: CpeEvent[];
  /** The annual evaluations, read only when some have files: their period labels place them in the period. */
  evaluations: QualityEvaluation[];
}

export function emptyPacketData(): PacketData {
  return {
    settings: { organizationName: '', organizationHead: '', updateCheckOptIn: false, themePreference: 'system' },
    staff: [],
    cpe: new Map(),
    engagements: [],
    assessments: [],
    objectives: [],
    risks: [],
    responses: [],
    policies: [],
    affirmations: [],
    staffing: [],
    planItems: [],
    members: [],
    communications: [],
    findings: [],
    peerReviews: [],
    inspections: [],
    attachments: [],
    cpeEntries: [],
    evaluations: [],
  };
}

// Period

export interface Period {
  first: number;
  last: number;
}

/** "2024–2026" in 2026: two years back to this local year. */
export function defaultPeriodText(today: Date = new Date()): string {
  const year = today.getFullYear();
  return `${year - 2}\u2013${year}`;
}

/** Every run of four digits, left to right without overlap; none means no filter. */
export function parsePeriod(text: string): Period | null {
  const years = (text.match(/[0-9]{4}/g) ?? []).map(Number);
  if (years.length === 0) return null;
  return { first: Math.min(...years), last: Math.max(...years) };
}

export const inPeriod = (period: Period | null, year: number): boolean =>
  period === null || (year >= period.first && year <= period.last);

/**
 * Whether an evaluation belongs to the packet's period: a year of its period
 * label ("FY2026") in the period. One whose label names no year, or a packet
 * without a period, takes in every evaluation.
 */
export function evaluationInPeriod(evaluation: Pick<QualityEvaluation, 'periodLabel'>, period: Period | null): boolean {
  const years = (evaluation.periodLabel.match(/\d{4}/g) ?? []).map(Number);
  return period === null || years.length === 0 || years.some((year) => inPeriod(period, year));
}

/** The CPE window's end year: the period's last year, else this local year. */
export function cpeWindowEnd(period: Period | null, today: Date = new Date()): number {
  return period ? period.last : today.getFullYear();
}

// Shared texts

const DOT = ' \u00b7 ';
const DASH = '\u2014';

const withNote = (text: string, note: string | null): string => (note ? `${text}${DOT}${note}` : text);

/** "Jun 3, 2025": numeric day and year, short month, read in UTC. */
export const packetDate = (date: Date, locale?: string): string => shortDateText(date, locale);

/** The preparation date: the local date with the full month name. */
export function preparationDate(today: Date = new Date(), locale?: string): string {
  return today.toLocaleDateString(locale, { year: 'numeric', month: 'long', day: 'numeric' });
}

export const organizationOrDefault = (name: string): string => (name.trim() === '' ? 'Your organization' : name);

const byLocale = (a: string, b: string): number => a.localeCompare(b);

// Sections

export interface ObjectiveLine {
  id: string;
  code: string | null;
  text: string;
  riskCount: number;
}

export interface SqmSection {
  summary: string;
  objectives: ObjectiveLine[];
}

export function sqmSection(data: PacketData): SqmSection {
  const risksPer = new Map<string, number>();
  for (const risk of data.risks) risksPer.set(risk.objectiveId, (risksPer.get(risk.objectiveId) ?? 0) + 1);
  return {
    summary:
      `${data.objectives.length} quality objectives${DOT}${data.risks.length} quality risks${DOT}` +
      `${data.responses.length} documented responses.`,
    objectives: data.objectives.map((objective) => ({
      id: objective.id,
      code: objective.code,
      text: objective.text,
      riskCount: risksPer.get(objective.id) ?? 0,
    })),
  };
}

export function policyReviewLine(policy: QmPolicy, locale?: string): string {
  return policy.lastReviewedAt ? `last reviewed ${packetDate(policy.lastReviewedAt, locale)}` : 'review date not recorded';
}

export interface CpeRow {
  id: string;
  name: string;
  roles: string;
  total: string;
  government: string;
  years: string;
  standing: Standing;
  /** Which setting applied and how the requirement was computed; null on the plain full requirement. */
  basis: string | null;
}

/** "{hours} / {target} h", or the hours alone when the person's setting asks for none of them. */
function againstTarget(minutes: number, targetMinutes: number, applies: boolean): string {
  return applies ? `${hoursForPacket(minutes)} / ${hoursForPacket(targetMinutes)} h` : `${hoursForPacket(minutes)} h (not required)`;
}

export function cpeRows(data: PacketData, windowEnd: number, today: Date = new Date()): CpeRow[] {
  return data.staff.map((person) => {
    const standing = cpeStanding(data.cpe.get(person.id) ?? [], windowEnd, today, person);
    const { requirement } = standing;
    return {
      id: person.id,
      name: person.displayName,
      roles: person.roles.join(', '),
      total: againstTarget(standing.totalMinutes, requirement.totalMinutes, requirement.basis === 'Full'),
      government: againstTarget(standing.governmentMinutes, requirement.governmentMinutes, requirement.basis !== 'NotSubject'),
      years: standing.window
        .map((year) => {
          const minimum =
            year.state === 'not required'
              ? ' (no minimum)'
              : year.minimumMinutes !== 20 * 60
                ? ` (minimum ${hoursForPacket(year.minimumMinutes)} h)`
                : '';
          return `${year.year}: ${hoursForPacket(year.minutes)} h${minimum}`;
        })
        .join(DOT),
      standing: standing.standing,
      basis: requirementBasisText(requirement, person, shortDateText),
    };
  });
}

export interface AssessmentRow {
  id: string;
  engagement: string;
  determination: string;
  status: string;
}

export function assessmentRows(engagements: readonly Engagement[], assessments: readonly IndependenceAssessment[]): AssessmentRow[] {
  // Assessments come oldest first: the first one met is the first recorded.
  const first = new Map<string, IndependenceAssessment>();
  for (const assessment of assessments) if (!first.has(assessment.auditId)) first.set(assessment.auditId, assessment);
  return engagements.map((engagement) => {
    if (!isGagasCategory(engagement.category)) {
      return { id: engagement.id, engagement: engagement.title, determination: 'Not required (non-GAGAS)', status: DASH };
    }
    const assessment = first.get(engagement.id);
    const determination = assessment?.determination
      ? (determinationLabels[assessment.determination] ?? assessment.determination)
      : 'Not yet assessed';
    return { id: engagement.id, engagement: engagement.title, determination, status: assessment?.status ?? DASH };
  });
}


export interface StatementRow {
  id: string;
  engagement: string;
  member: string;
  role: string;
  statement: string;
}

export function statementRows(
  engagements: readonly Engagement[],
  staffing: readonly EngagementStaffing[],
  names: ReadonlyMap<string, string>,
  locale?: string,
): StatementRow[] {
  const gagas = new Map(engagements.filter((engagement) => isGagasCategory(engagement.category)).map((e) => [e.id, e]));
  const rows = staffing.flatMap((row) => {
    const engagement = gagas.get(row.engagementId);
    if (!engagement) return [];
    return [
      {
        year: engagement.year,
        row: {
          id: row.id,
          engagement: engagement.title,
          member: names.get(row.staffId) ?? FORMER,
          role: row.role ?? DASH,
          statement: row.signedOn ? withNote(packetDate(row.signedOn, locale), row.note) : 'Outstanding',
        },
      },
    ];
  });
  rows.sort((a, b) => a.year - b.year || byLocale(a.row.engagement, b.row.engagement) || byLocale(a.row.member, b.row.member));
  return rows.map((entry) => entry.row);
}

export interface AffirmationRow {
  id: string;
  member: string;
  year: number;
  received: string;
}

export function affirmationRows(
  affirmations: readonly IndependenceAffirmation[],
  period: Period | null,
  names: ReadonlyMap<string, string>,
  locale?: string,
): AffirmationRow[] {
  return affirmations
    .filter((affirmation) => inPeriod(period, affirmation.year))
    .map((affirmation) => ({
      id: affirmation.id,
      member: names.get(affirmation.staffId) ?? FORMER,
      year: affirmation.year,
      received: withNote(packetDate(affirmation.receivedOn, locale), affirmation.note),
    }))
    .sort((a, b) => a.year - b.year || byLocale(a.member, b.member));
}

export interface PlanRow {
  id: string;
  year: number;
  activity: string;
  owner: string;
  target: string;
  performed: string;
}

export function planRows(items: readonly QualityPlanItem[], period: Period | null, locale?: string): PlanRow[] {
  return items
    .filter((item) => inPeriod(period, item.year))
    .sort((a, b) => a.year - b.year || a.targetDate.getTime() - b.targetDate.getTime())
    .map((item) => ({
      id: item.id,
      year: item.year,
      activity: withNote(item.activity, item.note),
      owner: item.owner ?? DASH,
      target: packetDate(item.targetDate, locale),
      performed: item.completedOn ? packetDate(item.completedOn, locale) : 'Not yet performed',
    }));
}

export interface MemberRow {
  id: string;
  member: string;
  role: string;
  term: string;
}

export function termText(start: Date | null, end: Date | null, locale?: string): string {
  if (!start && !end) return DASH;
  return `${start ? packetDate(start, locale) : '\u2026'} \u2013 ${end ? packetDate(end, locale) : 'open'}`;
}

export function memberRows(members: readonly CommitteeMember[], locale?: string): MemberRow[] {
  return [...members]
    .sort((a, b) => byLocale(a.name, b.name))
    .map((member) => ({
      id: member.id,
      member: withNote(member.name, member.note),
      role: member.role ?? DASH,
      term: termText(member.termStart, member.termEnd, locale),
    }));
}

export interface CommunicationRow {
  id: string;
  date: string;
  type: string;
  subject: string;
  how: string;
}

export function communicationRows(comms: readonly CommitteeCommunication[], period: Period | null, locale?: string): CommunicationRow[] {
  return comms
    .filter((comm) => inPeriod(period, comm.commDate.getUTCFullYear()))
    .sort((a, b) => a.commDate.getTime() - b.commDate.getTime())
    .map((comm) => ({
      id: comm.id,
      date: packetDate(comm.commDate, locale),
      type: comm.type,
      subject: withNote(comm.subject, comm.note),
      how: comm.method ?? DASH,
    }));
}

export interface FindingLine {
  id: string;
  shortId: string;
  title: string;
  severity: string;
  severe: boolean;
  /** " · Open", " · Open · overdue". */
  status: string;
}

export interface EngagementFindings {
  id: string;
  title: string;
  status: string;
  findings: FindingLine[];
}

/** F-007 before F-1000: by the number, not the text. */
const shortIdNumber = (shortId: string): number => Number(shortId.replace(/^\D+/, '')) || 0;

export function findingStatusLabel(status: string): string {
  return (findingStatusLabels as Record<string, string>)[status] ?? status;
}

export function engagementFindings(engagements: readonly Engagement[], findings: readonly FindingSummary[]): EngagementFindings[] {
  const per = new Map<string, FindingSummary[]>();
  for (const finding of findings) {
    if (finding.auditId === null) continue;
    const list = per.get(finding.auditId);
    if (list) list.push(finding);
    else per.set(finding.auditId, [finding]);
  }
  return engagements.map((engagement) => ({
    id: engagement.id,
    title: engagement.title,
    status: engagement.status,
    findings: [...(per.get(engagement.id) ?? [])]
      .sort((a, b) => shortIdNumber(a.shortId) - shortIdNumber(b.shortId))
      .map((finding) => ({
        id: finding.id,
        shortId: finding.shortId,
        title: finding.title,
        severity: finding.severity,
        severe: finding.severity === 'Critical' || finding.severity === 'High',
        status: `${DOT}${findingStatusLabel(finding.status)}${finding.isOverdue ? `${DOT}overdue` : ''}`,
      })),
  }));
}

export interface PeerReviewSection {
  line: string;
  rows: { id: string; organization: string; date: string; rating: string }[];
}

export function peerReviewSection(reviews: readonly PeerReview[], today: Date, locale?: string): PeerReviewSection | null {
  const due = peerReviewDueStatus(reviews, today);
  if (!due.latest || !due.nextDue) return null;
  return {
    line:
      `Most recent review ${packetDate(due.latest.reviewDate, locale)}${DOT}` +
      `next external peer review due ${packetDate(due.nextDue, locale)} (triennial).`,
    rows: [...reviews]
      .sort((a, b) => b.reviewDate.getTime() - a.reviewDate.getTime())
      .map((review) => ({
        id: review.id,
        organization: review.reviewingOrg,
        date: packetDate(review.reviewDate, locale),
        rating: (ratingLabels as Record<string, string>)[review.rating] ?? review.rating,
      })),
  };
}

export interface InspectionRow {
  id: string;
  engagement: string;
  date: string;
  inspector: string;
  review: string;
  concern: boolean;
  status: string;
  closed: boolean;
}

/** "8 sat, 1 concern, 1 n/a"; a dash when no area was recorded. */
export function qcReviewText(inspection: QcInspection): { text: string; concern: boolean } {
  const summary = qcSummary(inspection.reviewAreas);
  if (!summary) return { text: DASH, concern: false };
  let text = `${summary.satisfactory} sat`;
  if (summary.concern > 0) text += `, ${summary.concern} concern`;
  if (summary.notApplicable > 0) text += `, ${summary.notApplicable} n/a`;
  return { text, concern: summary.concern > 0 };
}

export function inspectionRows(
  inspections: readonly QcInspection[],
  engagements: readonly Engagement[],
  period: Period | null,
  locale?: string,
): InspectionRow[] {
  const titles = new Map(engagements.map((engagement) => [engagement.id, engagement.title]));
  return inspections
    .filter((inspection) => inPeriod(period, inspection.inspectionDate.getUTCFullYear()))
    .sort((a, b) => b.inspectionDate.getTime() - a.inspectionDate.getTime())
    .map((inspection) => {
      const review = qcReviewText(inspection);
      return {
        id: inspection.id,
        engagement: titles.get(inspection.auditId) ?? 'Engagement',
        date: packetDate(inspection.inspectionDate, locale),
        inspector: inspection.inspectorName,
        review: review.text,
        concern: review.concern,
        status: inspection.status,
        closed: inspection.status === 'Closed',
      };
    });
}

// Attached evidence

export interface EvidenceRow {
  /** The attachment's id. */
  id: string;
  /** Its place in the list, "01", "02"…: an exported file's name begins with it. */
  number: string;
  /** The record it belongs to, as the packet names it: "Finding 2026-003 Late reviews". */
  record: string;
  fileName: string;
  size: string;
  sha256: string;
}

/**
 * The files of the records the packet shows, in the order of its sections:
 * CPE entries of the window, the first assessment of each GAGAS engagement of
 * the period, its team statements, the period's affirmations, the findings of
 * its engagements, every peer review, the period's inspections, and last the
 * annual evaluations of the period, whose evidence a reviewer reads with the
 * signed conclusion.
 */
export function evidenceRows(
  data: PacketData,
  period: Period | null,
  windowEnd: number,
  engagements: readonly Engagement[],
  names: ReadonlyMap<string, string>,
  locale?: string,
): EvidenceRow[] {
  if (data.attachments.length === 0) return [];
  const filesOf = new Map<string, Attachment[]>();
  for (const attachment of data.attachments) {
    const key = `${attachment.recordTable}\u0000${attachment.recordId}`;
    filesOf.set(key, [...(filesOf.get(key) ?? []), attachment]);
  }
  const rows: EvidenceRow[] = [];
  const add = (table: Attachment['recordTable'], id: string, record: string) => {
    for (const file of filesOf.get(`${table}\u0000${id}`) ?? []) {
      rows.push({ id: file.id, number: '', record, fileName: file.fileName, size: fileSizeText(file.size), sha256: file.sha256 });
    }
  };
  const shownStaff = new Set(data.staff.map((person) => person.id));

  const cpe = data.cpeEntries
    .filter((entry) => shownStaff.has(entry.userId))
    .filter((entry) => entry.eventDate.getUTCFullYear() >= windowEnd - 1 && entry.eventDate.getUTCFullYear() <= windowEnd)
    .sort((a, b) => byLocale(names.get(a.userId) ?? '', names.get(b.userId) ?? '') || a.eventDate.getTime() - b.eventDate.getTime());
  for (const entry of cpe) add('cpe_event', entry.id, `CPE \u00b7 ${names.get(entry.userId) ?? FORMER} \u00b7 ${entry.topic} (${packetDate(entry.eventDate, locale)})`);

  const gagas = engagements.filter((engagement) => isGagasCategory(engagement.category));
  const firstAssessment = new Map<string, IndependenceAssessment>();
  for (const assessment of data.assessments) if (!firstAssessment.has(assessment.auditId)) firstAssessment.set(assessment.auditId, assessment);
  for (const engagement of gagas) {
    const assessment = firstAssessment.get(engagement.id);
    if (assessment) add('independence_assessment', assessment.id, `Independence assessment \u00b7 ${engagement.title}`);
  }
  for (const row of statementRows(engagements, data.staffing, names, locale)) {
    add('engagement_staff', row.id, `Engagement statement \u00b7 ${row.member} \u00b7 ${row.engagement}`);
  }
  for (const row of affirmationRows(data.affirmations, period, names, locale)) {
    add('independence_affirmation', row.id, `Annual affirmation \u00b7 ${row.member} \u00b7 ${row.year}`);
  }
  for (const engagement of engagementFindings(engagements, data.findings)) {
    for (const finding of engagement.findings) add('finding', finding.id, `Finding ${finding.shortId} ${finding.title}`);
  }
  for (const review of [...data.peerReviews].sort((a, b) => b.reviewDate.getTime() - a.reviewDate.getTime())) {
    add('peer_review', review.id, `Peer review \u00b7 ${review.reviewingOrg} (${packetDate(review.reviewDate, locale)})`);
  }
  for (const row of inspectionRows(data.inspections, data.engagements, period, locale)) {
    add('qc_inspection', row.id, `QC inspection \u00b7 ${row.engagement} (${row.date})`);
  }
  for (const evaluation of data.evaluations.filter((evaluation) => evaluationInPeriod(evaluation, period))) {
    const state = evaluation.status === 'Signed' && evaluation.signedAt ? `signed ${packetDate(evaluation.signedAt, locale)}` : 'draft';
    add('quality_evaluation', evaluation.id, `Annual evaluation \u00b7 ${evaluation.periodLabel} (${state})`);
  }
  // Two digits at least, so the exported files sort in the packet's order.
  const width = Math.max(2, String(rows.length).length);
  return rows.map((row, index) => ({ ...row, number: String(index + 1).padStart(width, '0') }));
}

/** The name an exported file is written under: its number in the packet, then its own name. */
export function exportedFileName(row: Pick<EvidenceRow, 'number' | 'fileName'>): string {
  return `${row.number} ${row.fileName}`;
}

// The whole packet

export interface Packet {
  period: Period | null;
  windowStart: number;
  windowEnd: number;
  sqm: SqmSection;
  policies: QmPolicy[];
  cpe: CpeRow[];
  assessments: AssessmentRow[];
  statements: StatementRow[];
  affirmations: AffirmationRow[];
  plan: PlanRow[];
  members: MemberRow[];
  communications: CommunicationRow[];
  engagements: EngagementFindings[];
  peerReview: PeerReviewSection | null;
  inspections: InspectionRow[];
  evidence: EvidenceRow[];
}

/**
 * `today` is the local clock; `todayUtc` the local calendar date as UTC
 * midnight, which the peer-review clock counts from.
 */
export function buildPacket(data: PacketData, periodText: string, today: Date, todayUtc: Date, locale?: string): Packet {
  const period = parsePeriod(periodText);
  const windowEnd = cpeWindowEnd(period, today);
  const engagements = data.engagements.filter((engagement) => inPeriod(period, engagement.year));
  const names = new Map(data.staff.map((person) => [person.id, person.displayName]));
  return {
    period,
    windowStart: windowEnd - 1,
    windowEnd,
    sqm: sqmSection(data),
    policies: data.policies,
    cpe: cpeRows(data, windowEnd, today),
    assessments: assessmentRows(engagements, data.assessments),
    statements: statementRows(engagements, data.staffing, names, locale),
    affirmations: affirmationRows(data.affirmations, period, names, locale),
    plan: planRows(data.planItems, period, locale),
    members: memberRows(data.members, locale),
    communications: communicationRows(data.communications, period, locale),
    engagements: engagementFindings(engagements, data.findings),
    peerReview: peerReviewSection(data.peerReviews, todayUtc, locale),
    inspections: inspectionRows(data.inspections, data.engagements, period, locale),
    evidence: evidenceRows(data, period, windowEnd, engagements, names, locale),
  };
}

/** The section titles in print order. */
export function sectionTitles(windowStart: number, windowEnd: number): string[] {
  return [
    'System of Quality Management',
    'Written quality-management policies',
    `Personnel & CPE (GAGAS 80/24 \u00b7 \u226520 h each year \u00b7 two-year window ${windowStart}\u2013${windowEnd})`,
    'Independence & Objectivity (GAGAS Ch. 3)',
    'Annual quality plan \u2014 planned vs. performed',
    'Communications with those charged with governance',
    'Engagements & Findings',
    'External peer review (GAGAS 5.59\u20135.91)',
    'Internal QC inspections (GAGAS 5.50\u20135.58)',
    'Attached evidence',
  ];
}
