// The rules the home page shares with the pages it summarises, at their edges.
import { describe, expect, it } from 'vitest';
import { planState } from './plan-state';
import { isDatedInYear } from './quality-register-rules';

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

describe('a plan activity', () => {
  it.each([
    ['due the day before, open', '2026-05-19', null, 'late'],
    ['due today, open', '2026-05-20', null, 'planned'],
    ['due the day after, open', '2026-05-21', null, 'planned'],
    ['long past its target, done', '2026-01-10', '2026-05-01', 'done'],
  ] as const)('%s', (_, target, completed, state) => {
    expect(planState({ targetDate: day(target), completedOn: completed === null ? null : day(completed) }, day('2026-05-20'))).toBe(state);
  });
});

describe('a date of the year as the database counts it', () => {
  it.each([
    ['31 December before', '2025-12-31', false],
    ['1 January', '2026-01-01', true],
    ['31 December', '2026-12-31', true],
    ['1 January after', '2027-01-01', false],
  ])('%s', (_, text, inYear) => {
    expect(isDatedInYear(day(text), 2026)).toBe(inYear);
  });
});
