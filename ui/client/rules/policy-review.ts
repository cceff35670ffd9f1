// When a written QM policy counts as reviewed: once a review date is on file.
// The policies page and the home page count reviewed policies by this rule.
import type { QmPolicy } from '../records/quality';

export const isReviewed = (policy: Pick<QmPolicy, 'lastReviewedAt'>): boolean => policy.lastReviewedAt !== null;
