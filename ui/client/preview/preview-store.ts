// The browser preview's records: one in-memory list per record kind, filled
// with the sample organisation at start and lost on reload.
import type { CommitteeCommunication, CommitteeMember, QmPolicy, QualityObjective, QualityPlanItem, QualityResponse, QualityRisk } from '../records/quality';
import type { Engagement, EngagementStaffing, IndependenceAffirmation, IndependenceAssessment } from '../records/engagements';
import type { Finding } from '../records/findings';
import type { PeerReview, QcInspection, QualityDeficiency, QualityEvaluation } from '../records/monitoring';
import type { Attachment } from '../records/attachments';
import type { AppSettings } from '../records/settings';
import type { CpeEvent, CpeExemption, Staff } from '../records/staff';

export interface PreviewStore {
  staff: Staff[];
  cpeEvents: CpeEvent[];
  cpeExemptions: CpeExemption[];
  engagements: Engagement[];
  engagementStaff: EngagementStaffing[];
  /** In the order they were recorded. */
  affirmations: IndependenceAffirmation[];
  assessments: IndependenceAssessment[];
  findings: Finding[];
  /** Stands in for the finding_seq setting: the highest finding number handed out. */
  findingCounter: number;
  objectives: QualityObjective[];
  risks: QualityRisk[];
  responses: QualityResponse[];
  policies: QmPolicy[];
  planItems: QualityPlanItem[];
  committeeMembers: CommitteeMember[];
  committeeComms: CommitteeCommunication[];
  peerReviews: PeerReview[];
  inspections: QcInspection[];
  evaluations: QualityEvaluation[];
  deficiencies: QualityDeficiency[];
  settings: AppSettings;
  /** What each attached file is, in the order attached. */
  attachments: PreviewAttachment[];
  /** The files' bytes by SHA-256: the same file attached twice is kept once. */
  attachmentBytes: Map<string, Blob>;
}

/** An attachment as the database's row holds it, tenant included. */
export interface PreviewAttachment extends Attachment {
  tenantId: string;
}

const collator = new Intl.Collator(undefined);

/** Text in the user's locale order (the database compares byte-wise instead). */
export function compareText(a: string, b: string): number {
  return collator.compare(a, b);
}

/** Locale order with null (or missing) first, as the database orders NULLs. */
export function compareNullableText(a: string | null | undefined, b: string | null | undefined): number {
  if (a === null || a === undefined) return b === null || b === undefined ? 0 : -1;
  if (b === null || b === undefined) return 1;
  return compareText(a, b);
}

/** A copy the caller may change without touching the stored record. */
export function copy<T>(value: T): T {
  return structuredClone(value);
}

/** The database refuses a row whose owner does not exist with this text; the preview does too. */
export const FOREIGN_KEY_FAILED = 'FOREIGN KEY constraint failed';

/** Two field values as the database would store them (dates as ISO text, lists as JSON) are the same. */
export function sameStoredValue(a: unknown, b: unknown): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

/**
 * Copies each given value onto the record. True when any differed from what
 * the record held: as in the database, a save that changes nothing must not
 * move updatedAt, nor leave a history entry.
 */
export function assignChanged(record: object, values: object): boolean {
  let changed = false;
  for (const [field, value] of Object.entries(values)) {
    const held = record as Record<string, unknown>;
    if (!sameStoredValue(held[field], value)) changed = true;
    held[field] = copy(value);
  }
  return changed;
}

/**
 * Writes every field the patch gives onto the stored record: a left-out (or
 * undefined) field stays as it is and null clears. Values are copied so the
 * caller's objects never become the stored ones. True when anything changed.
 */
export function patchRecord<Patch extends object>(
  record: object,
  patch: Patch,
  fields: readonly (keyof Patch & string)[],
): boolean {
  const given: Record<string, unknown> = {};
  for (const field of fields) {
    if (!Object.prototype.hasOwnProperty.call(patch, field)) continue;
    const value = patch[field];
    if (value === undefined) continue;
    given[field] = value;
  }
  return assignChanged(record, given);
}

/** Removes matching records in place, as a cascading delete would. */
export function removeWhere<T>(list: T[], doomed: (record: T) => boolean): void {
  for (let index = list.length - 1; index >= 0; index -= 1) {
    if (doomed(list[index]!)) list.splice(index, 1);
  }
}
