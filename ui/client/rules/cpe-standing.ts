// GAGAS CPE: 80 hours in each two-year window, 24 of them government-related,
// and at least 20 in each year of the window. Pure: a person's entries, a
// reference year and today's date in, figures and states out.
import type { CpeCategory } from '../conventions/value-sets';
import { hoursOneDecimal } from '../conventions/figures';
import { isActive } from './active-staff';

export const TWO_YEAR_TARGET_MINUTES = 80 * 60;
export const GOVERNMENT_TARGET_MINUTES = 24 * 60;
export const YEARLY_MINIMUM_MINUTES = 20 * 60;
export const YEARLY_RING_TARGET_HOURS = 40;

export type YearState = 'met' | 'in progress' | 'short';
export type Standing = 'On track' | 'Below 20 h/yr' | 'Below target';

/** What the rules need of a CPE entry. */
export interface CpeEntryFigures {
  eventDate: Date;
  minutes: number;
  category: CpeCategory;
}

export interface WindowYear {
  year: number;
  /** Qualifying minutes dated in that year. */
  minutes: number;
  state: YearState;
}

export interface CpeStanding {
  /** R-1 and R, in that order. */
  window: readonly [WindowYear, WindowYear];
  /** Qualifying ("Government" and "General") minutes in the window. */
  totalMinutes: number;
  governmentMinutes: number;
  /** Qualifying hours dated in the reference year. */
  selectedYearHours: number;
  standing: Standing;
}

const qualifies = (category: CpeCategory): boolean => category === 'Government' || category === 'General';

/** The entry's year as stored (midnight UTC), whatever the local zone. */
const entryYear = (entry: CpeEntryFigures): number => entry.eventDate.getUTCFullYear();

/** A year is finished once the local clock has moved past it; the audit year never decides this. */
const isFinished = (year: number, today: Date): boolean => year < today.getFullYear();

function yearState(year: number, minutes: number, today: Date): YearState {
  if (minutes >= YEARLY_MINIMUM_MINUTES) return 'met';
  return isFinished(year, today) ? 'short' : 'in progress';
}

export function cpeStanding(entries: readonly CpeEntryFigures[], referenceYear: number, today: Date = new Date()): CpeStanding {
  const years = [referenceYear - 1, referenceYear] as const;
  const perYear = [0, 0];
  let governmentMinutes = 0;
  for (const entry of entries) {
    const index = years.indexOf(entryYear(entry) as (typeof years)[number]);
    if (index < 0 || !qualifies(entry.category)) continue;
    perYear[index]! += entry.minutes;
    if (entry.category === 'Government') governmentMinutes += entry.minutes;
  }
  const window = [
    { year: years[0], minutes: perYear[0]!, state: yearState(years[0], perYear[0]!, today) },
    { year: years[1], minutes: perYear[1]!, state: yearState(years[1], perYear[1]!, today) },
  ] as const;
  const totalMinutes = perYear[0]! + perYear[1]!;
  const totalsMet = totalMinutes >= TWO_YEAR_TARGET_MINUTES && governmentMinutes >= GOVERNMENT_TARGET_MINUTES;
  const anyShort = window.some((year) => year.state === 'short');
  const standing: Standing = totalsMet ? (anyShort ? 'Below 20 h/yr' : 'On track') : 'Below target';
  return { window, totalMinutes, governmentMinutes, selectedYearHours: perYear[1]! / 60, standing };
}

/** True when a window year is short. */
export function isUnderYearlyMinimum(standing: CpeStanding): boolean {
  return standing.window.some((year) => year.state === 'short');
}

/** The home page's count: current staff (no separation date) with a short window year. */
export function countUnderYearlyMinimum(
  people: readonly { separationDate: Date | null; entries: readonly CpeEntryFigures[] }[],
  referenceYear: number,
  today: Date = new Date(),
): number {
  return people.filter(
    (person) => isActive(person) && isUnderYearlyMinimum(cpeStanding(person.entries, referenceYear, today)),
  ).length;
}

/** A bar's or the ring's fill: at most 100%, met once the value reaches the target. */
export function progress(valueHours: number, targetHours: number): { share: number; met: boolean } {
  return { share: Math.min(1, valueHours / targetHours), met: valueHours >= targetHours };
}

/** Whole hours when the minutes make whole hours, else one decimal, cut: 480 → "8", 90 → "1.5". */
export function hoursForPacket(minutes: number): string {
  return minutes % 60 === 0 ? String(minutes / 60) : hoursOneDecimal(minutes);
}

/** Hours with two decimals, as in the CPE export: 90 → "1.50". */
export function hoursTwoDecimals(minutes: number): string {
  return (minutes / 60).toFixed(2);
}

/** One piece of the per-year line, so the page can colour each state. */
export interface YearLinePart {
  text: string;
  state?: YearState;
}

/** "≥20 h each year: 2025: 21.0 h ✓ · 2026: 3.0 h (in progress)", in parts. */
export function perYearLine(standing: CpeStanding): YearLinePart[] {
  const parts: YearLinePart[] = [{ text: '≥20 h each year: ' }];
  standing.window.forEach((year, index) => {
    if (index > 0) parts.push({ text: ' · ' });
    parts.push({ text: `${year.year}: ${hoursOneDecimal(year.minutes)} h` });
    const suffix = year.state === 'met' ? ' ✓' : year.state === 'in progress' ? ' (in progress)' : ' — below 20';
    parts.push({ text: suffix, state: year.state });
  });
  return parts;
}
