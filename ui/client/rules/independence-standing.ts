// Where independence stands, counted the same wherever it is shown: an
// engagement's assessment is the first one recorded for it, and each year's
// written affirmation is asked of current staff only.
import type { IndependenceAffirmation, IndependenceAssessment } from '../records/engagements';
import type { Staff } from '../records/staff';
import { isActive } from './active-staff';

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

/** One row per current staff member, in the list's order, with their affirmation of the year if any. */
export function affirmationsOfYear<Person extends Pick<Staff, 'id' | 'separationDate'>>(
  staff: readonly Person[],
  affirmations: readonly IndependenceAffirmation[],
  year: number,
): YearAffirmation<Person>[] {
  return staff.filter(isActive).map((person) => ({
    person,
    affirmation: affirmations.find((entry) => entry.staffId === person.id && entry.year === year),
  }));
}

/** How many of the year's rows still lack an affirmation, of how many current staff. */
export function outstandingCount(rows: readonly YearAffirmation<unknown>[]): { outstanding: number; active: number } {
  return { outstanding: rows.filter((row) => row.affirmation === undefined).length, active: rows.length };
}
