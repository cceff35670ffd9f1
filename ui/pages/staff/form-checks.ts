// The staff page's input checks: each returns the first failure's message, in
// the order the fields appear, or what to store.
import { dayText, parseDayText } from '../../client/conventions/dates';
import type { CpeBasis, CpeCategory } from '../../client/conventions/value-sets';
import { dateWarning, futureDayProblem } from '../../client/rules/date-warnings';
import { shortDateText } from '../../kit/shown-date';

export interface StaffFormValues {
  name: string;
  role: string;
  email: string;
  cpeBasis: CpeBasis;
  /** YYYY-MM-DD, or empty: doing GAGAS work since before any window. */
  gagasFrom: string;
  /** The date field holds part of a date. */
  gagasFromIncomplete?: boolean;
}

export const GAGAS_FROM_ERROR = 'Enter a valid GAGAS work start date (or leave it empty).';

export function checkStaffForm(values: StaffFormValues): string | null {
  if (values.name.trim() === '') return 'Name is required.';
  if (values.email.trim() === '') return 'Email is required.';
  if (values.gagasFromIncomplete) return GAGAS_FROM_ERROR;
  if (values.gagasFrom !== '') {
    const date = parseDayText(values.gagasFrom);
    if (date === null || date.getUTCFullYear() < EARLIEST_SEPARATION_YEAR) return GAGAS_FROM_ERROR;
  }
  return null;
}

/**
 * Asked once before saving: a "GAGAS work from" after today (a start planned
 * ahead is possible, a year typed wrong more likely). `today` is the local
 * calendar date as UTC midnight.
 */
export function gagasFromWarning(values: StaffFormValues, today: Date): string | null {
  const day = values.gagasFromIncomplete || values.gagasFrom === '' ? null : parseDayText(values.gagasFrom);
  if (day === null) return null;
  return dateWarning([futureDayProblem({ label: 'GAGAS work from', day, today, showDay: shortDateText })]);
}

/** The "GAGAS work from" day to store: null for an empty field. */
export function gagasFromDate(text: string): Date | null {
  return text === '' ? null : parseDayText(text);
}

export interface ExemptionFormValues {
  from: string;
  to: string;
  reason: string;
  fromIncomplete?: boolean;
  toIncomplete?: boolean;
}

export function checkExemptionForm(values: ExemptionFormValues): string | null {
  const from = values.fromIncomplete ? null : parseDayText(values.from);
  if (from === null) return 'Enter a valid start date.';
  const to = values.toIncomplete ? null : parseDayText(values.to);
  if (to === null) return 'Enter a valid end date.';
  if (to.getTime() < from.getTime()) return 'The end date must not be before the start date.';
  if (values.reason.trim() === '') return 'Reason is required.';
  return null;
}

export const MIN_ENTRY_HOURS = 0.25;
export const MAX_ENTRY_HOURS = 24;

export interface CpeFormValues {
  /** YYYY-MM-DD, as the date picker gives it; empty while incomplete. */
  date: string;
  hours: string;
  category: CpeCategory;
  topic: string;
  provider: string;
  notes: string;
}

/** Hours as typed, read as a number; an empty field reads as 0. */
export function enteredHours(text: string): number {
  return Number(text.trim());
}

export function checkCpeForm(values: CpeFormValues): string | null {
  if (values.topic.trim() === '') return 'Topic is required.';
  const hours = enteredHours(values.hours);
  if (!Number.isFinite(hours) || hours < MIN_ENTRY_HOURS || hours > MAX_ENTRY_HOURS) {
    return 'Enter hours between 0.25 and 24.';
  }
  if (parseDayText(values.date) === null) return 'Enter a valid date.';
  return null;
}

export const EARLIEST_SEPARATION_YEAR = 1950;
export const SEPARATION_DATE_ERROR = 'Enter a valid separation date (or clear it).';

export type SeparationCheck =
  | { action: 'none' }
  | { action: 'refuse'; error: string }
  /** `date` null ends the separation. */
  | { action: 'store'; date: Date | null };

/** The stored separation date as the field writes it; empty when there is none. */
export function separationText(date: Date | null): string {
  return date ? dayText(date) : '';
}

/**
 * What leaving the separation-date field does. `incomplete` is the picker's
 * half-typed state: its text then reads empty, which must not clear a stored date.
 */
export function checkSeparationDate(text: string, stored: Date | null, incomplete = false): SeparationCheck {
  if (incomplete) return { action: 'refuse', error: SEPARATION_DATE_ERROR };
  if (text === separationText(stored)) return { action: 'none' };
  if (text === '') return { action: 'store', date: null };
  const date = parseDayText(text);
  if (date === null || date.getUTCFullYear() < EARLIEST_SEPARATION_YEAR) {
    return { action: 'refuse', error: SEPARATION_DATE_ERROR };
  }
  return { action: 'store', date };
}
