import { describe, expect, it } from 'vitest';
import { auditYearChoices } from './audit-years';

describe('audit-year choices', () => {
  it.each([
    [2025, 2029, 2019],
    [2026, 2030, 2020],
    [2000, 2004, 1994],
  ])('in %i run from %i down to %i, one year apart', (current, top, bottom) => {
    const years = auditYearChoices(current);
    expect(years).toHaveLength(11);
    expect(years[0]).toBe(top);
    expect(years.at(-1)).toBe(bottom);
    years.slice(1).forEach((year, index) => expect(year).toBe(years[index]! - 1));
    expect(years).toContain(current);
  });

  it('shifts the whole list by one across a change of calendar year', () => {
    expect(auditYearChoices(2026)).toEqual(auditYearChoices(2025).map((year) => year + 1));
  });
});
