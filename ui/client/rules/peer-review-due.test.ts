import { describe, expect, it } from 'vitest';
import type { PeerReview } from '../records/monitoring';
import { peerReviewDueStatus } from './peer-review-due';

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const review = (id: string, date: string): PeerReview => ({
  id,
  tenantId: 'tnt_local',
  reviewingOrg: 'ALGA',
  reviewDate: day(date),
  rating: 'Pass',
  scope: null,
  notes: null,
  reportUrl: null,
  createdAt: day(date),
  updatedAt: day(date),
});

describe('peer review due status', () => {
  it('is "none" with no review on file', () => {
    expect(peerReviewDueStatus([], day('2026-05-20'))).toEqual({ status: 'none', latest: null, nextDue: null, daysUntilDue: null });
  });

  it.each([
    ['due today, exactly three years on', '2023-06-01', '2026-06-01', 'dueSoon', 0, '2026-06-01'],
    ['a day after', '2023-06-01', '2026-06-02', 'overdue', -1, '2026-06-01'],
    ['183 days ahead', '2023-06-01', '2025-11-30', 'dueSoon', 183, '2026-06-01'],
    ['184 days ahead', '2023-06-01', '2025-11-29', 'current', 184, '2026-06-01'],
    ['a leap day falls due on 1 March', '2024-02-29', '2027-02-28', 'dueSoon', 1, '2027-03-01'],
    ['long ago', '2019-03-01', '2026-05-20', 'overdue', -1541, '2022-03-01'],
  ] as const)('%s', (_name, reviewed, today, status, days, due) => {
    const result = peerReviewDueStatus([review('r1', reviewed)], day(today));
    expect(result).toMatchObject({ status, daysUntilDue: days });
    expect(result.nextDue?.toISOString().slice(0, 10)).toBe(due);
  });

  it('takes the latest review date, whatever the order recorded; the first of equal dates', () => {
    const older = review('older', '2022-04-01');
    const newer = review('newer', '2024-04-01');
    expect(peerReviewDueStatus([older, newer], day('2026-05-20')).latest?.id).toBe('newer');
    expect(peerReviewDueStatus([newer, older], day('2026-05-20')).latest?.id).toBe('newer');
    const twin = review('twin', '2024-04-01');
    expect(peerReviewDueStatus([twin, newer], day('2026-05-20')).latest?.id).toBe('twin');
  });

  it('counts whole days across a daylight-saving change in a western time zone', () => {
    // Stored days are UTC midnights, so the local zone never enters the count.
    const previous = process.env.TZ;
    process.env.TZ = 'America/Los_Angeles';
    try {
      const result = peerReviewDueStatus([review('r1', '2023-11-05')], day('2026-03-08'));
      expect(result.daysUntilDue).toBe(242);
      expect(result.status).toBe('current');
    } finally {
      process.env.TZ = previous;
    }
  });
});
