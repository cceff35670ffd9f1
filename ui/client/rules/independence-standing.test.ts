import { describe, expect, it } from 'vitest';
import type { IndependenceAffirmation } from '../records/engagements';
import { affirmationsOfYear, affirmationsToCollect } from './independence-standing';

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const person = (id: string, separationDate: string | null, gagasFrom: string | null = null) => ({
  id,
  separationDate: separationDate === null ? null : day(separationDate),
  gagasFrom: gagasFrom === null ? null : day(gagasFrom),
});
const affirmed = (staffId: string, year: number): IndependenceAffirmation => ({
  id: `aff_${staffId}_${year}`,
  tenantId: 'tnt_local',
  staffId,
  year,
  receivedOn: day(`${year}-01-15`),
  note: null,
});

describe('who is listed for a year’s affirmation', () => {
  it.each([
    { name: 'with the organisation, no dates', who: person('p', null), listed: true },
    { name: 'left during the year', who: person('p', '2025-06-30'), listed: true },
    { name: 'left on its first day', who: person('p', '2025-01-01'), listed: true },
    { name: 'left on the last day of the year before', who: person('p', '2024-12-31'), listed: false },
    { name: 'left before, but with an affirmation for the year', who: person('p', '2024-06-30'), affirmations: [affirmed('p', 2025)], listed: true },
    { name: 'GAGAS work from its last day', who: person('p', null, '2025-12-31'), listed: true },
    { name: 'GAGAS work from after its end', who: person('p', null, '2026-01-05'), listed: false },
    { name: 'GAGAS work from after its end, with an affirmation for it', who: person('p', null, '2026-01-05'), affirmations: [affirmed('p', 2025)], listed: true },
    { name: 'an affirmation for another year only', who: person('p', '2023-12-31'), affirmations: [affirmed('p', 2023)], listed: false },
  ])('$name: $listed', ({ who, affirmations = [], listed }) => {
    const rows = affirmationsOfYear([who], affirmations, 2025);
    expect(rows.map((row) => row.person.id)).toEqual(listed ? ['p'] : []);
    expect(rows[0]?.affirmation).toEqual(affirmations.find((entry) => entry.year === 2025));
  });
});

describe('whose affirmation is still to collect', () => {
  it('asks only those listed without one who are still on staff', () => {
    const staff = [person('here', null), person('left', '2025-06-30'), person('done', null), person('later', null, '2026-02-01')];
    expect(affirmationsToCollect(staff, [affirmed('done', 2025)], 2025).map((who) => who.id)).toEqual(['here']);
    // The page lists the one who left, for the year they worked.
    expect(affirmationsOfYear(staff, [affirmed('done', 2025)], 2025).map((row) => row.person.id)).toEqual(['here', 'left', 'done']);
  });
});
