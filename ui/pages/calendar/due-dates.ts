// The audit year's due dates as calendar events: the next peer review, policy
// reviews coming due, plan activities, committee communications and terms,
// findings' due dates, each person's CPE window end and the affirmations
// still to collect. Every UID is made from the record's own id, so a second
// import updates the events of the first.
import { isActive } from '../../client/rules/active-staff';
import { cpeStanding, hoursForPacket } from '../../client/rules/cpe-standing';
import { affirmationsToCollect } from '../../client/rules/independence-standing';
import { peerReviewDueStatus } from '../../client/rules/peer-review-due';
import type { DataClient } from '../../client/data-client';
import type { CpeEntryFigures } from '../../client/rules/cpe-standing';
import type { FindingSummary } from '../../client/records/findings';
import type { IndependenceAffirmation } from '../../client/records/engagements';
import type { PeerReview } from '../../client/records/monitoring';
import type { CommitteeCommunication, CommitteeMember, QmPolicy, QualityPlanItem } from '../../client/records/quality';
import { cpeFiguresByStaff, type Staff } from '../../client/records/staff';
import type { LastChange } from '../../client/records/history';
import type { AllDayEvent } from './ics-writer';

/** What the calendar needs: the dated records, and each person's CPE minutes of the window. */
export interface DueDateRecords {
  findings: FindingSummary[];
  staff: Staff[];
  /** Each person's CPE minutes of the audit year and the year before, by staff id. */
  cpe: Map<string, CpeEntryFigures[]>;
  peerReviews: PeerReview[];
  policies: QmPolicy[];
  affirmations: IndependenceAffirmation[];
  planItems: QualityPlanItem[];
  members: CommitteeMember[];
  communications: CommitteeCommunication[];
  /** The newest recorded change of each record the events are made from, and of the tables read whole. */
  changes: LastChange[];
}

/** Records whose own changes move their event. */
const RECORD_SOURCES = ['finding', 'staff', 'qm_policy', 'quality_plan_item', 'committee_member', 'committee_communication'] as const;
/** Tables whose every change can move an event made from many of their records. */
const TABLE_SOURCES = ['peer_review', 'cpe_event', 'cpe_exemption'] as const;

/** Read when the calendar is asked for, not with the home page's figures. */
export async function loadDueDateRecords(client: DataClient, auditYear: number): Promise<DueDateRecords> {
  const [findings, staff, figures, peerReviews, policies, affirmations, planItems, members, communications, changes] = await Promise.all([
    client.listFindingSummaries(),
    client.listStaff(),
    client.listCpeFigures({ first: auditYear - 1, last: auditYear }),
    client.listPeerReviews(),
    client.listQmPolicies(),
    client.listIndependenceAffirmations(),
    client.listQualityPlanItems(),
    client.listCommitteeMembers(),
    client.listCommitteeComms(),
    client.listLastChanges({ records: RECORD_SOURCES, tables: TABLE_SOURCES }),
  ]);
  const byStaff = cpeFiguresByStaff(figures);
  const cpe = new Map(staff.map((person) => [person.id, byStaff.get(person.id) ?? []]));
  return { findings, staff, cpe, peerReviews, policies, affirmations, planItems, members, communications, changes };
}

const UID_DOMAIN = 'brellwick-tessary';
const uid = (kind: string, id: string) => `${kind}-${id}@${UID_DOMAIN}`;

const OPEN_FINDING = new Set(['Draft', 'Open', 'InRemediation']);

function yearEnd(year: number): Date {
  return new Date(Date.UTC(year, 11, 31));
}

function oneYearOn(day: Date): Date {
  return new Date(Date.UTC(day.getUTCFullYear() + 1, day.getUTCMonth(), day.getUTCDate()));
}

/**
 * Above every SEQUENCE the earlier exports wrote (minutes since 2026 began, at
 * the moment of export), so a calendar holding one of those takes the next change.
 */
const REVISION_BASE = 10_000_000;

/** An event's revision: the newest change of what it is made from, as the change history numbers them. */
function revisions(changes: readonly LastChange[]) {
  const newest = new Map(changes.map((change) => [`${change.table}\u0000${change.recordId ?? ''}`, change.lastId]));
  const ofRecord = (table: LastChange['table'], id: string) => newest.get(`${table}\u0000${id}`) ?? 0;
  const ofTable = (table: LastChange['table']) => newest.get(`${table}\u0000`) ?? 0;
  return { ofRecord, ofTable, revision: (...lastIds: number[]) => REVISION_BASE + Math.max(0, ...lastIds) };
}

export function dueDateEvents(records: DueDateRecords, auditYear: number, today: Date): AllDayEvent[] {
  const inYear = (day: Date) => day.getUTCFullYear() === auditYear;
  const events: AllDayEvent[] = [];
  const { ofRecord, ofTable, revision } = revisions(records.changes);

  // The one date that matters whatever the year: when the next review is due.
  const review = peerReviewDueStatus(records.peerReviews, today);
  if (review.nextDue && review.latest) {
    events.push({
      uid: uid('peer-review-next-due', 'organization'),
      day: review.nextDue,
      summary: 'Peer review due',
      description: `Three years after the last peer review, by ${review.latest.reviewingOrg}.`,
      // Made from every review: a review added, moved or deleted can move it.
      revision: revision(ofTable('peer_review')),
    });
  }

  for (const policy of records.policies) {
    const due = policy.lastReviewedAt ? oneYearOn(policy.lastReviewedAt) : yearEnd(auditYear);
    if (!inYear(due)) continue;
    events.push({
      uid: uid('policy-review', policy.id),
      day: due,
      summary: `Policy review due: ${policy.title}`,
      description: policy.lastReviewedAt ? 'A year since its last review.' : 'Never reviewed: due by the end of the year.',
      revision: revision(ofRecord('qm_policy', policy.id)),
    });
  }

  for (const item of records.planItems) {
    if (item.year !== auditYear || item.completedOn || !inYear(item.targetDate)) continue;
    events.push({
      uid: uid('plan-activity', item.id),
      day: item.targetDate,
      summary: `Quality plan: ${item.activity}`,
      description: [item.category, item.owner ? `Owner: ${item.owner}` : null].filter(Boolean).join('\n'),
      revision: revision(ofRecord('quality_plan_item', item.id)),
    });
  }

  for (const comm of records.communications) {
    if (!inYear(comm.commDate)) continue;
    events.push({
      uid: uid('committee-communication', comm.id),
      day: comm.commDate,
      summary: `Audit committee: ${comm.subject}`,
      description: [comm.type, comm.method].filter(Boolean).join(' \u00b7 '),
      revision: revision(ofRecord('committee_communication', comm.id)),
    });
  }
  for (const member of records.members) {
    if (!member.termEnd || !inYear(member.termEnd)) continue;
    events.push({
      uid: uid('committee-term-end', member.id),
      day: member.termEnd,
      summary: `Audit committee term ends: ${member.name}`,
      revision: revision(ofRecord('committee_member', member.id)),
    });
  }

  for (const finding of records.findings) {
    if (!finding.dueDate || !OPEN_FINDING.has(finding.status) || !inYear(finding.dueDate)) continue;
    events.push({
      uid: uid('finding-due', finding.id),
      day: finding.dueDate,
      summary: `Finding ${finding.shortId} due: ${finding.title}`,
      description: `Severity ${finding.severity}.`,
      revision: revision(ofRecord('finding', finding.id)),
    });
  }

  for (const person of records.staff.filter(isActive)) {
    const standing = cpeStanding(records.cpe.get(person.id) ?? [], auditYear, today, person);
    const owed = standing.requirement;
    // Nothing is due for someone the organisation's policy does not hold to CPE.
    if (owed.basis === 'NotSubject' || (owed.totalMinutes === 0 && owed.governmentMinutes === 0)) continue;
    const soFar = [
      owed.totalMinutes > 0 ? `${hoursForPacket(standing.totalMinutes)} of ${owed.totalMinutes / 60} hours` : null,
      `${hoursForPacket(standing.governmentMinutes)} of ${owed.governmentMinutes / 60} government hours`,
    ].filter((part) => part !== null);
    events.push({
      uid: uid(`cpe-window-end-${auditYear}`, person.id),
      day: yearEnd(auditYear),
      summary: `CPE period ${auditYear - 1}\u2013${auditYear} ends: ${person.displayName}`,
      description: `${soFar.join(', ')} so far.`,
      // The hours so far come from the person's entries and exemptions, read by the table.
      revision: revision(ofRecord('staff', person.id), ofTable('cpe_event'), ofTable('cpe_exemption')),
    });
  }

  for (const person of affirmationsToCollect(records.staff, records.affirmations, auditYear)) {
    events.push({
      uid: uid(`affirmation-${auditYear}`, person.id),
      day: yearEnd(auditYear),
      summary: `Independence affirmation to collect: ${person.displayName}`,
      revision: revision(ofRecord('staff', person.id)),
    });
  }

  return events.sort((a, b) => a.day.getTime() - b.day.getTime() || a.summary.localeCompare(b.summary));
}
