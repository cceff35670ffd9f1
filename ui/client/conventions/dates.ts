// Instants are ISO 8601 UTC text with milliseconds; calendar dates are stored
// as UTC midnight of the day, so the day is the first ten characters of the
// text in every time zone.

const pad = (value: number, width = 2): string => String(value).padStart(width, '0');

/** The current instant as stored: 2026-03-10T14:05:09.123Z. */
export function nowStamp(): string {
  return new Date().toISOString();
}

/** The user's local calendar date today, as YYYY-MM-DD. */
export function todayText(): string {
  const now = new Date();
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** UTC midnight of the user's local calendar date today. */
export function todayDate(): Date {
  const now = new Date();
  return new Date(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()));
}

/** True when the date is strictly before today; today itself is not past. */
export function isPast(date: Date): boolean {
  return date.getTime() < todayDate().getTime();
}

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** True for a non-empty, real date text; YYYY-MM-DD must name a day that exists. */
export function isValidDateText(text: string): boolean {
  if (text.trim() === '') return false;
  const day = DAY_TEXT.exec(text);
  if (day) return parseDayText(text) !== null;
  return !Number.isNaN(Date.parse(text));
}

/** YYYY-MM-DD as a date at UTC midnight of that day, or null when no such day exists. */
export function parseDayText(text: string): Date | null {
  const day = DAY_TEXT.exec(text);
  if (!day) return null;
  const [year, month, date] = [Number(day[1]), Number(day[2]), Number(day[3])];
  const value = new Date(Date.UTC(year, month - 1, date));
  value.setUTCFullYear(year); // years 0-99 would otherwise mean 1900-1999
  if (value.getUTCFullYear() !== year || value.getUTCMonth() !== month - 1 || value.getUTCDate() !== date) return null;
  return value;
}

/** A date value as its stored text (ISO 8601, UTC). */
export function toStoredDate(date: Date): string {
  return date.toISOString();
}

/**
 * A value as it will be stored: a date becomes its ISO text, anything else
 * stays as it came. An invalid date becomes text that fails the date rule,
 * so the check before writing names it instead of throwing a RangeError.
 */
export function storedValue(value: unknown): unknown {
  if (!(value instanceof Date)) return value;
  return Number.isNaN(value.getTime()) ? 'Invalid Date' : value.toISOString();
}

/** A stored date or stamp text as a date value; NULL or empty text gives null. */
export function fromStoredDate(text: string | null | undefined): Date | null {
  if (text === null || text === undefined || text === '') return null;
  return new Date(text);
}

/** The calendar day of a stored date, for display and comparison: YYYY-MM-DD in UTC. */
export function dayText(date: Date): string {
  return date.toISOString().slice(0, 10);
}
