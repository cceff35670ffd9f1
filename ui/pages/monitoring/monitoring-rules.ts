// The monitoring page's labels, form checks and the QC review summary.
import { parseDayText, dayText } from '../../client/conventions/dates';
import type { PeerReviewRating, ReviewAreaResult, InspectionStatus } from '../../client/conventions/value-sets';
import { qcReviewAreas, type PeerReview, type QcInspection, type QcReviewAreaKey, type ReviewArea } from '../../client/records/monitoring';
import type { PeerReviewDue } from '../../client/rules/peer-review-due';
import type { PillTone } from '../../kit/pill';

export const ratingLabels: Record<PeerReviewRating, string> = {
  Pass: 'Pass',
  PassWithDeficiencies: 'Pass with deficiencies',
  Fail: 'Fail',
};
export const ratingTones: Record<PeerReviewRating, PillTone> = { Pass: 'green', PassWithDeficiencies: 'amber', Fail: 'red' };
export const inspectionTones: Record<InspectionStatus, PillTone> = { Open: 'amber', Closed: 'green' };
export const dueLabels: Record<PeerReviewDue, string> = {
  none: 'No review on file',
  current: 'Current',
  dueSoon: 'Due soon',
  overdue: 'Overdue',
};
export const dueTones: Record<PeerReviewDue, PillTone> = { none: 'red', current: 'green', dueSoon: 'amber', overdue: 'red' };
export const resultLabels: Record<ReviewAreaResult, string> = { Satisfactory: 'Satisfactory', Concern: 'Concern', NotApplicable: 'N/A' };

/** "in 12 days", "3 days overdue": "days" for every count, 1 included. */
export function daysText(daysUntilDue: number): string {
  return daysUntilDue < 0 ? `${Math.abs(daysUntilDue)} days overdue` : `in ${daysUntilDue} days`;
}

// Peer-review form

export interface PeerReviewFormValues {
  reviewingOrg: string;
  reviewDate: string;
  rating: PeerReviewRating;
  scope: string;
  notes: string;
  reportUrl: string;
}

export function peerReviewValues(review: PeerReview | null, today: string): PeerReviewFormValues {
  return {
    reviewingOrg: review?.reviewingOrg ?? '',
    reviewDate: review ? dayText(review.reviewDate) : today,
    rating: review?.rating ?? 'Pass',
    scope: review?.scope ?? '',
    notes: review?.notes ?? '',
    reportUrl: review?.reportUrl ?? '',
  };
}

export function checkPeerReview(values: PeerReviewFormValues, dateIncomplete = false): string | null {
  if (values.reviewingOrg.trim() === '') return 'Name the organization that performed the review.';
  if (dateIncomplete || parseDayText(values.reviewDate) === null) return 'Enter the review date.';
  return null;
}

// Inspection form

export interface AreaEntry {
  result: ReviewAreaResult;
  note: string;
}

export interface InspectionFormValues {
  auditId: string;
  inspectionDate: string;
  inspectorName: string;
  scope: string;
  findings: string;
  correctiveActions: string;
  areas: Record<QcReviewAreaKey, AreaEntry>;
}

/** Each area from the stored entry with its key, else Satisfactory with no note. */
export function inspectionValues(inspection: QcInspection | null, firstEngagementId: string, today: string): InspectionFormValues {
  const stored = new Map(inspection?.reviewAreas.map((area) => [area.key, area]));
  const areas = Object.fromEntries(
    qcReviewAreas.map(({ key }) => {
      const entry = stored.get(key);
      return [key, { result: entry?.result ?? 'Satisfactory', note: entry?.note ?? '' }];
    }),
  ) as Record<QcReviewAreaKey, AreaEntry>;
  return {
    auditId: inspection?.auditId ?? firstEngagementId,
    inspectionDate: inspection ? dayText(inspection.inspectionDate) : today,
    inspectorName: inspection?.inspectorName ?? '',
    scope: inspection?.scope ?? '',
    findings: inspection?.findings ?? '',
    correctiveActions: inspection?.correctiveActions ?? '',
    areas,
  };
}

export function checkInspection(values: InspectionFormValues, dateIncomplete = false): string | null {
  if (values.auditId === '') return 'Choose the engagement that was inspected.';
  if (dateIncomplete || parseDayText(values.inspectionDate) === null) return 'Enter the inspection date.';
  if (values.inspectorName.trim() === '') return 'Name the inspector.';
  return null;
}

/** One entry per checklist area in checklist order; a note typed under a concern is kept whatever the result now is. */
export function reviewAreasOf(values: InspectionFormValues): ReviewArea[] {
  return qcReviewAreas.map(({ key }) => {
    const entry = values.areas[key];
    return { key, result: entry.result, note: entry.note.trim() || null };
  });
}

// QC summary

export interface QcSummary {
  satisfactory: number;
  concern: number;
  notApplicable: number;
  /** The concern areas in stored order: the label (or the key when unknown) and the note. */
  concerns: string[];
}

const areaLabels = new Map<string, string>(qcReviewAreas.map((area) => [area.key, area.label]));

export function qcSummary(areas: readonly ReviewArea[]): QcSummary | null {
  if (areas.length === 0) return null;
  const concernAreas = areas.filter((area) => area.result === 'Concern');
  const notApplicable = areas.filter((area) => area.result === 'NotApplicable').length;
  return {
    satisfactory: areas.length - concernAreas.length - notApplicable,
    concern: concernAreas.length,
    notApplicable,
    concerns: concernAreas.map((area) => {
      const label = areaLabels.get(area.key) ?? area.key;
      return area.note ? `${label} \u2014 ${area.note}` : label;
    }),
  };
}

/** "6 satisfactory · 3 concern · 1 n/a" */
export function qcSummaryLine(summary: QcSummary): string {
  let line = `${summary.satisfactory} satisfactory`;
  if (summary.concern > 0) line += ` \u00b7 ${summary.concern} concern`;
  if (summary.notApplicable > 0) line += ` \u00b7 ${summary.notApplicable} n/a`;
  return line;
}

/** A trimmed text, or null when nothing is left. */
export const optional = (text: string): string | null => text.trim() || null;
