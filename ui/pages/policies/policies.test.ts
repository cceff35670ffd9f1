// The policies' rules: review staleness around the one-year mark, the badge
// and banner texts, and the missing starter policies read from a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { todayDate } from '../../client/conventions/dates';
import { useDevhost } from '../../tests/use-devhost';
import { isReviewStale, missingPolicyCount, reviewBadge, shownDay, unreviewedBanner } from './policy-rules';

useDevhost();
const client = createDatabaseClient();

const day = (text: string): Date => new Date(`${text}T00:00:00.000Z`);

describe('review staleness', () => {
  // Local noon, so the local day is the same in every time zone the tests run in.
  const now = new Date(2026, 4, 20, 12, 0);
  it.each([
    ['never reviewed', null, true],
    ['366 days ago', day('2025-05-19'), true],
    ['the same day a year ago (365 days)', day('2025-05-20'), true],
    ['364 days ago', day('2025-05-21'), false],
    ['eleven months ago', day('2025-06-20'), false],
    ['thirteen months ago', day('2025-04-20'), true],
    ['today', day('2026-05-20'), false],
  ])('%s', (_, reviewed, stale) => {
    expect(isReviewStale(reviewed, now)).toBe(stale);
  });

  it('counts a year back from today\u2019s local day, late in the evening too', () => {
    // 23:30 local on 20 May: a review on 21 May last year is not yet a year old.
    expect(isReviewStale(day('2025-05-21'), new Date(2026, 4, 20, 23, 30))).toBe(false);
    expect(isReviewStale(day('2025-05-20'), new Date(2026, 4, 20, 0, 5))).toBe(true);
  });

  it('on 29 February looks back to 1 March', () => {
    const leapDay = new Date(2028, 1, 29, 12, 0);
    expect(isReviewStale(day('2027-02-28'), leapDay)).toBe(true);
    expect(isReviewStale(day('2027-03-01'), leapDay)).toBe(true);
    expect(isReviewStale(day('2027-03-02'), leapDay)).toBe(false);
  });
});

describe('badge and banner', () => {
  const now = new Date(2026, 4, 20, 12, 0);
  it('names the review day in the locale, amber when stale, green when not', () => {
    expect(reviewBadge(null, now)).toEqual({ text: 'Not yet reviewed', tone: 'amber' });
    expect(reviewBadge(day('2025-04-20'), now)).toMatchObject({ text: expect.stringMatching(/^Reviewed .*2025/), tone: 'amber' });
    // Read in UTC: a day stored as UTC midnight never shows as the day before.
    expect(shownDay(day('2025-04-20'), 'en-US')).toBe('Apr 20, 2025');
    expect(shownDay(day('2025-04-20'), 'en-GB')).toBe('20 Apr 2025');
    expect(reviewBadge(day('2026-01-02'), now).tone).toBe('green');
  });

  const reviewed = { lastReviewedAt: day('2026-01-02') };
  const unreviewed = { lastReviewedAt: null };
  it.each([
    [[], null],
    [[reviewed, reviewed], null],
    [[reviewed, unreviewed], '1 policy has no review date yet.'],
    [[...Array(5).fill(reviewed), ...Array(3).fill(unreviewed)], '3 policies have no review date yet.'],
    [Array(8).fill(unreviewed), 'None of your policies have a review date yet \u2014 read each one, tailor it, then Mark reviewed.'],
  ])('banner %#', (policies, text) => {
    expect(unreviewedBanner(policies)).toBe(text);
  });
});

describe('with stored policies', () => {
  it('counts missing starter policies by code; an edited title or an own policy changes nothing', async () => {
    expect(missingPolicyCount(await client.listQmPolicies())).toBe(8);
    await client.createQmPolicy({ component: 'Resources', title: 'Our own', body: 'Text.' });
    await client.seedQmPolicyPack();
    const policies = await client.listQmPolicies();
    expect(missingPolicyCount(policies)).toBe(0);
    const byCode = (code: string) => policies.find((policy) => policy.code === code)!;
    await client.updateQmPolicy(byCode('POL-RAP').id, { title: 'Renamed' });
    await client.deleteQmPolicy(byCode('POL-ENG').id);
    expect(missingPolicyCount(await client.listQmPolicies())).toBe(1);
  });

  it('a stamp made today is fresh', async () => {
    const [policy] = await client.listQmPolicies();
    const stamped = await client.markQmPolicyReviewed(policy!.id);
    expect(stamped.lastReviewedAt).toEqual(todayDate());
    expect(isReviewStale(stamped.lastReviewedAt)).toBe(false);
  });
});
