// GAGAS CPE: 80 hours in each two-year window, 24 of them government-related,
// and at least 20 in each year of the window. Pure: a person's entries, a
// reference year, today's date and the person's CPE setting in, figures and
// states out. Every page that shows CPE figures asks this module.
//
// The setting is the organisation's own policy for the person: the basis
// (full, government hours only, not subject), the day GAGAS work began,
// exemption periods, and the day they left. A month of the window is required
// when, on its first day, the person does GAGAS work (on or after "GAGAS work
// from", and on or before the separation date) and is not within an
// exemption; the targets are those of the full window times
// required months / 24, rounded up to whole hours. A year's minimum is 20
// hours, or that year's own share when it is smaller; a year with no required
// month has none.
import type { CpeBasis, CpeCategory } from '../conventions/value-sets';
import { dayText } from '../conventions/dates';
import { hoursOneDecimal } from '../conventions/figures';
import { isActive } from './active-staff';

export const TWO_YEAR_TARGET_MINUTES = 80 * 60;
export const GOVERNMENT_TARGET_MINUTES = 24 * 60;
export const YEARLY_MINIMUM_MINUTES = 20 * 60;
export const YEARLY_RING_TARGET_HOURS = 40;
export const WINDOW_MONTHS = 24;

export type YearState = 'met' | 'in progress' | 'short' | 'not required';
export type Standing = 'On track' | 'Below 20 h/yr' | 'Below target' | 'Not subject';

/** What the rules need of a CPE entry. */
export interface CpeEntryFigures {
  eventDate: Date;
  minutes: number;
  category: CpeCategory;
}

/** A stretch of time the organisation exempts the person from CPE, both days included. */
export interface CpeExemptionPeriod {
  fromDate: Date;
  toDate: Date;
  reason: string;
}

/** The person's CPE setting, as the staff record carries it. */
export interface CpeSetting {
  cpeBasis: CpeBasis;
  /** Calendar date (UTC midnight); null: doing GAGAS work since before any window. */
  gagasFrom: Date | null;
  cpeExemptions: readonly CpeExemptionPeriod[];
  /** Calendar date (UTC midnight) the person left; null while they are with the organisation. */
  separationDate: Date | null;
}

export const FULL_REQUIREMENT: CpeSetting = { cpeBasis: 'Full', gagasFrom: null, cpeExemptions: [], separationDate: null };

export const cpeBasisLabels: Readonly<Record<CpeBasis, string>> = {
  Full: 'Full requirement',
  GovernmentOnly: 'Government hours only',
  NotSubject: 'Not subject to GAGAS CPE',
};

/** How a month of the window is decided, in the words the pages and the packet print. */
export const MONTH_RULE_TEXT =
  'a month counts when, on its first day, the person does GAGAS work and is not exempt; ' +
  'targets are prorated by those months out of 24 and rounded up to whole hours';

/** What the person owes in one window. Minutes of 0 mean that target does not apply. */
export interface CpeRequirement {
  basis: CpeBasis;
  /** Required months of the 24, and of each window year. */
  months: number;
  yearMonths: readonly [number, number];
  /** Months left out because the person was not yet doing GAGAS work, because they had left, and because they were exempt. */
  notAssignedMonths: number;
  separatedMonths: number;
  exemptMonths: number;
  totalMinutes: number;
  governmentMinutes: number;
  yearMinimumMinutes: readonly [number, number];
  /** The ring's target for the reference year. */
  ringMinutes: number;
  /** Exemptions that take at least one month out of this window. */
  exemptions: readonly CpeExemptionPeriod[];
}

const firstOfMonth = (year: number, monthIndex: number) => new Date(Date.UTC(year, monthIndex, 1));

const inPeriod = (day: Date, period: CpeExemptionPeriod) =>
  period.fromDate.getTime() <= day.getTime() && day.getTime() <= period.toDate.getTime();

/** A share of a target, rounded up to whole hours: 80 h × 2/24 = 6.7 → 7 h. */
// Whole hours × months ÷ 24 on small integers: exact when it is whole, so ceil never overshoots.
const proratedMinutes = (targetMinutes: number, months: number): number =>
  Math.ceil(((targetMinutes / 60) * months) / WINDOW_MONTHS) * 60;

export function cpeRequirement(setting: CpeSetting, referenceYear: number): CpeRequirement {
  const years = [referenceYear - 1, referenceYear] as const;
  const yearMonths: [number, number] = [0, 0];
  let notAssignedMonths = 0;
  let separatedMonths = 0;
  let exemptMonths = 0;
  const usedExemptions = new Set<CpeExemptionPeriod>();
  years.forEach((year, index) => {
    for (let month = 0; month < 12; month += 1) {
      const first = firstOfMonth(year, month);
      if (setting.gagasFrom !== null && setting.gagasFrom.getTime() > first.getTime()) {
        notAssignedMonths += 1;
        continue;
      }
      if (setting.separationDate !== null && setting.separationDate.getTime() < first.getTime()) {
        separatedMonths += 1;
        continue;
      }
      const exemption = setting.cpeExemptions.find((period) => inPeriod(first, period));
      if (exemption) {
        exemptMonths += 1;
        usedExemptions.add(exemption);
        continue;
      }
      yearMonths[index as 0 | 1] += 1;
    }
  });
  const months = yearMonths[0] + yearMonths[1];
  const exemptions = setting.cpeExemptions.filter((period) => usedExemptions.has(period));
  const base = { basis: setting.cpeBasis, months, yearMonths, notAssignedMonths, separatedMonths, exemptMonths, exemptions };
  switch (setting.cpeBasis) {
    case 'NotSubject':
      return { ...base, totalMinutes: 0, governmentMinutes: 0, yearMinimumMinutes: [0, 0], ringMinutes: 0 };
    case 'GovernmentOnly':
      return {
        ...base,
        totalMinutes: 0,
        governmentMinutes: proratedMinutes(GOVERNMENT_TARGET_MINUTES, months),
        yearMinimumMinutes: [0, 0],
        ringMinutes: proratedMinutes(GOVERNMENT_TARGET_MINUTES, yearMonths[1]),
      };
    case 'Full': {
      const yearMinimum = (count: number) => Math.min(YEARLY_MINIMUM_MINUTES, proratedMinutes(TWO_YEAR_TARGET_MINUTES, count));
      return {
        ...base,
        totalMinutes: proratedMinutes(TWO_YEAR_TARGET_MINUTES, months),
        governmentMinutes: proratedMinutes(GOVERNMENT_TARGET_MINUTES, months),
        yearMinimumMinutes: [yearMinimum(yearMonths[0]), yearMinimum(yearMonths[1])],
        ringMinutes: proratedMinutes(TWO_YEAR_TARGET_MINUTES, yearMonths[1]),
      };
    }
  }
}

/** True when the person owes the plain 80/24/20 of the whole window. */
export function isFullWindow(requirement: CpeRequirement): boolean {
  return requirement.basis === 'Full' && requirement.months === WINDOW_MONTHS;
}

const hoursText = (minutes: number) => String(minutes / 60);

/** Why months of the window are left out: "GAGAS work from …", "separated on …", "exempt … to …". */
function monthsLeftOut(requirement: CpeRequirement, setting: CpeSetting, showDay: (date: Date) => string): string[] {
  const why: string[] = [];
  if (requirement.notAssignedMonths > 0 && setting.gagasFrom !== null) {
    why.push(`GAGAS work from ${showDay(setting.gagasFrom)}`);
  }
  if (requirement.separatedMonths > 0 && setting.separationDate !== null) {
    why.push(`separated on ${showDay(setting.separationDate)}`);
  }
  for (const period of requirement.exemptions) {
    why.push(`exempt ${showDay(period.fromDate)} to ${showDay(period.toDate)}${period.reason ? ` (${period.reason})` : ''}`);
  }
  return why;
}

/**
 * Why a person whose basis asks for hours owes none in this window: "No hours
 * required: GAGAS work from 03/01/2027". A target of 0 is met, and a full bar
 * must never stand without this. Null when some hours are owed, or the basis
 * asks for none (that has its own words).
 */
export function noHoursRequiredText(
  requirement: CpeRequirement,
  setting: CpeSetting,
  showDay: (date: Date) => string = dayText,
): string | null {
  if (requirement.basis === 'NotSubject' || requirement.months > 0) return null;
  return `No hours required: ${monthsLeftOut(requirement, setting, showDay).join('; ')}`;
}

/**
 * How the requirement was computed, for the staff page and the packet; null
 * for the plain full requirement, which needs no explanation. Days are shown
 * as the page shows its other dates.
 */
export function requirementBasisText(
  requirement: CpeRequirement,
  setting: CpeSetting,
  showDay: (date: Date) => string = dayText,
): string | null {
  if (isFullWindow(requirement)) return null;
  const basis = cpeBasisLabels[requirement.basis];
  if (requirement.basis === 'NotSubject') return `${basis} under the organization’s CPE policy; no hours are required.`;
  const parts: string[] = [];
  if (requirement.basis === 'GovernmentOnly') {
    parts.push(`${basis}: only the 24 h government-related requirement applies; no 80 h total or yearly minimum.`);
  } else {
    parts.push(`${basis}.`);
  }
  if (requirement.months < WINDOW_MONTHS) {
    const why = monthsLeftOut(requirement, setting, showDay);
    const targets =
      requirement.basis === 'Full'
        ? `80 h → ${hoursText(requirement.totalMinutes)} h, 24 h → ${hoursText(requirement.governmentMinutes)} h`
        : `24 h → ${hoursText(requirement.governmentMinutes)} h`;
    parts.push(
      `Prorated to ${requirement.months} of 24 months (${why.join('; ')}): ${targets}; ${MONTH_RULE_TEXT}.`,
    );
  }
  return parts.join(' ');
}

export interface WindowYear {
  year: number;
  /** Qualifying minutes dated in that year. */
  minutes: number;
  /** That year's minimum for this person: 20 hours, a smaller share, or 0 when none applies. */
  minimumMinutes: number;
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
  /** What this person owes in the window, by their setting. */
  requirement: CpeRequirement;
  standing: Standing;
}

const qualifies = (category: CpeCategory): boolean => category === 'Government' || category === 'General';

/** The entry's year as stored (midnight UTC), whatever the local zone. */
const entryYear = (entry: CpeEntryFigures): number => entry.eventDate.getUTCFullYear();

/** A year is finished once the local clock has moved past it, or once the person has left; the audit year never decides this. */
const isFinished = (year: number, today: Date, separationDate: Date | null): boolean => {
  if (year < today.getFullYear()) return true;
  // Someone who has left logs nothing more: their year ended the day they left.
  const localToday = Date.UTC(today.getFullYear(), today.getMonth(), today.getDate());
  return separationDate !== null && separationDate.getTime() < localToday && separationDate.getUTCFullYear() <= year;
};

function yearState(year: number, minutes: number, minimum: number, today: Date, separationDate: Date | null): YearState {
  if (minimum === 0) return 'not required';
  if (minutes >= minimum) return 'met';
  return isFinished(year, today, separationDate) ? 'short' : 'in progress';
}

export function cpeStanding(
  entries: readonly CpeEntryFigures[],
  referenceYear: number,
  today: Date,
  setting: CpeSetting,
): CpeStanding {
  const years = [referenceYear - 1, referenceYear] as const;
  const requirement = cpeRequirement(setting, referenceYear);
  const perYear = [0, 0];
  let governmentMinutes = 0;
  for (const entry of entries) {
    const index = years.indexOf(entryYear(entry) as (typeof years)[number]);
    if (index < 0 || !qualifies(entry.category)) continue;
    perYear[index]! += entry.minutes;
    if (entry.category === 'Government') governmentMinutes += entry.minutes;
  }
  const windowYear = (index: 0 | 1): WindowYear => {
    const minimumMinutes = requirement.yearMinimumMinutes[index];
    return {
      year: years[index],
      minutes: perYear[index]!,
      minimumMinutes,
      state: yearState(years[index], perYear[index]!, minimumMinutes, today, setting.separationDate),
    };
  };
  const window = [windowYear(0), windowYear(1)] as const;
  const totalMinutes = perYear[0]! + perYear[1]!;
  const totalsMet = totalMinutes >= requirement.totalMinutes && governmentMinutes >= requirement.governmentMinutes;
  const anyShort = window.some((year) => year.state === 'short');
  const standing: Standing =
    requirement.basis === 'NotSubject' ? 'Not subject' : totalsMet ? (anyShort ? 'Below 20 h/yr' : 'On track') : 'Below target';
  return { window, totalMinutes, governmentMinutes, selectedYearHours: perYear[1]! / 60, requirement, standing };
}

/** True when a window year is short. */
export function isUnderYearlyMinimum(standing: CpeStanding): boolean {
  return standing.window.some((year) => year.state === 'short');
}

/** The home page's count: current staff (no separation date) with a short window year. */
export function countUnderYearlyMinimum(
  people: readonly { separationDate: Date | null; setting: CpeSetting; entries: readonly CpeEntryFigures[] }[],
  referenceYear: number,
  today: Date = new Date(),
): number {
  return people.filter(
    (person) => isActive(person) && isUnderYearlyMinimum(cpeStanding(person.entries, referenceYear, today, person.setting)),
  ).length;
}

/** A bar's or the ring's fill: at most 100%, met once the value reaches the target (a target of 0 is met). */
export function progress(valueHours: number, targetHours: number): { share: number; met: boolean } {
  if (targetHours <= 0) return { share: 1, met: true };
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

/**
 * "≥20 h each year: 2025: 21.0 h ✓ · 2026: 3.0 h (in progress)", in parts. A
 * smaller minimum is named with its year; a year without one says so.
 */
export function perYearLine(standing: CpeStanding): YearLinePart[] {
  const plain = standing.window.every((year) => year.minimumMinutes === YEARLY_MINIMUM_MINUTES);
  const parts: YearLinePart[] = [{ text: plain ? '\u226520 h each year: ' : 'Each year: ' }];
  standing.window.forEach((year, index) => {
    if (index > 0) parts.push({ text: ' \u00b7 ' });
    const minimum = hoursText(year.minimumMinutes);
    const own = !plain && year.state !== 'not required' ? ` of ${minimum} h minimum` : '';
    parts.push({ text: `${year.year}: ${hoursOneDecimal(year.minutes)} h${own}` });
    const suffix =
      year.state === 'met'
        ? ' \u2713'
        : year.state === 'in progress'
          ? ' (in progress)'
          : year.state === 'short'
            ? ` \u2014 below ${minimum}`
            : ' (no minimum)';
    parts.push({ text: suffix, state: year.state });
  });
  return parts;
}
