// The policies' rules: when a review is too old, the badge and banner texts,
// and which starter policies are missing.
import type { QmPolicy } from '../../client/records/quality';
import { isReviewed } from '../../client/rules/policy-review';
import { missingStarterRows } from '../../content/starter-missing';
import { policyStarterPack } from '../../content/policy-starter-pack';
import type { PillTone } from '../../kit/pill';

/**
 * A review is stale when there is none, or when its day is on or before the
 * same calendar day a year ago. Review days are UTC midnights of local days,
 * so the year is taken off today's local day, not off the current instant:
 * compared with the instant, a review made on the same day a year back would
 * count as fresh or stale depending on the time zone and the hour.
 */
export function isReviewStale(lastReviewedAt: Date | null, now: Date = new Date()): boolean {
  if (!lastReviewedAt) return true;
  const yearAgo = Date.UTC(now.getFullYear() - 1, now.getMonth(), now.getDate());
  return lastReviewedAt.getTime() <= yearAgo;
}

/** A stored day in the user's locale, read in UTC so it never shifts: "May 20, 2026". */
export function shownDay(date: Date, locale?: string): string {
  return date.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric', timeZone: 'UTC' });
}

export function reviewBadge(lastReviewedAt: Date | null, now: Date = new Date()): { text: string; tone: PillTone } {
  if (!lastReviewedAt) return { text: 'Not yet reviewed', tone: 'amber' };
  return { text: `Reviewed ${shownDay(lastReviewedAt)}`, tone: isReviewStale(lastReviewedAt, now) ? 'amber' : 'green' };
}

/** The banner over the list, or null when every policy has a review date. */
export function unreviewedBanner(policies: readonly Pick<QmPolicy, 'lastReviewedAt'>[]): string | null {
  const unreviewed = policies.filter((policy) => !isReviewed(policy)).length;
  if (unreviewed === 0) return null;
  if (unreviewed === policies.length) {
    return 'None of your policies have a review date yet \u2014 read each one, tailor it, then Mark reviewed.';
  }
  return `${unreviewed} ${unreviewed === 1 ? 'policy has' : 'policies have'} no review date yet.`;
}

export function missingPolicyCount(policies: readonly Pick<QmPolicy, 'code'>[]): number {
  return missingStarterRows(policyStarterPack, policies.map((policy) => policy.code)).length;
}
