// The triennial peer-review clock: GAGAS asks for an external peer review at
// least every three years. Computed from the reviews on file and today.
import type { PeerReview } from '../records/monitoring';

export type PeerReviewDue = 'none' | 'current' | 'dueSoon' | 'overdue';

export interface PeerReviewDueStatus {
  status: PeerReviewDue;
  latest: PeerReview | null;
  nextDue: Date | null;
  daysUntilDue: number | null;
}

const DAY_MS = 86_400_000;
/** About six months: a review due this close is "due soon". */
export const DUE_SOON_DAYS = 183;

/** `today` is the local calendar date as UTC midnight (todayDate). */
export function peerReviewDueStatus(reviews: readonly PeerReview[], today: Date): PeerReviewDueStatus {
  if (reviews.length === 0) return { status: 'none', latest: null, nextDue: null, daysUntilDue: null };
  // The greatest review date; among equal dates the first listed.
  const latest = reviews.reduce((best, review) => (review.reviewDate.getTime() > best.reviewDate.getTime() ? review : best));
  const date = latest.reviewDate;
  // Built from the parts in UTC: 29 February falls due on 1 March three years on.
  const nextDue = new Date(Date.UTC(date.getUTCFullYear() + 3, date.getUTCMonth(), date.getUTCDate()));
  const daysUntilDue = Math.round((nextDue.getTime() - today.getTime()) / DAY_MS);
  const status: PeerReviewDue = daysUntilDue < 0 ? 'overdue' : daysUntilDue <= DUE_SOON_DAYS ? 'dueSoon' : 'current';
  return { status, latest, nextDue, daysUntilDue };
}
