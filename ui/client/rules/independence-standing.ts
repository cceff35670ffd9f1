// Where independence stands, counted the same wherever it is shown: an
// engagement's assessment is the first one recorded for it, and each year's
// written affirmation is asked of everyone employed in some part of that year.
import type { IndependenceAffirmation, IndependenceAssessment } from '../records/engagements';
import type { Staff } from '../records/staff';
import { employedInYear, isActive } from './active-staff';

/** An engagement's assessment is the first one recorded for it; `assessments` come oldest first. */
export function assessmentOf(
  engagementId: string,
  assessments: readonly IndependenceAssessment[],
): IndependenceAssessment | undefined {
  return assessments.find((assessment) => assessment.auditId === engagementId);
}

/** Assessed once marked Completed; a draft, or one reopened to reassess, is not. */
export function isAssessed(assessment: Pick<IndependenceAssessment, 'status'> | undefined): boolean {
  return assessment?.status === 'Completed';
}

export interface YearAffirmation<Person> {
  person: Person;
  affirmation: IndependenceAffirmation | undefined;
}

/**
 * One row per person employed in some part of the year, and per person with
 * an affirmation for it whatever the dates say (a recorded one is never
 * hidden), in the list's order, with that affirmation if any.
 */
export function affirmationsOfYear<Person extends Pick<Staff, 'id' | 'separationDate' | 'gagasFrom'>>(
  staff: readonly Person[],
  affirmations: readonly IndependenceAffirmation[],
  year: number,
): YearAffirmation<Person>[] {
  return staff
    .map((person) => ({ person, affirmation: affirmations.find((entry) => entry.staffId === person.id && entry.year === year) }))
    .filter(({ person, affirmation }) => affirmation !== undefined || employedInYear(person, year));
}

/**
 * The affirmations still to collect for the year: people listed for it with
 * none, who are still on staff. Someone who has left is listed (a recorded
 * affirmation stays in view) but is no longer asked.
 */
export function affirmationsToCollect<Person extends Pick<Staff, 'id' | 'separationDate' | 'gagasFrom'>>(
  staff: readonly Person[],
  affirmations: readonly IndependenceAffirmation[],
  year: number,
): Person[] {
  return affirmationsOfYear(staff, affirmations, year)
    .filter((row) => row.affirmation === undefined && isActive(row.person))
    .map((row) => row.person);
}

/** How many of the year's rows still lack an affirmation, of how many listed. */
export function outstandingCount(rows: readonly YearAffirmation<unknown>[]): { outstanding: number; active: number } {
  return { outstanding: rows.filter((row) => row.affirmation === undefined).length, active: rows.length };
}
