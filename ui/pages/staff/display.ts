// Dates and hours as the staff page prints them.
import { hoursOneDecimal, wholePercent } from '../../client/conventions/figures';
import { YEARLY_RING_TARGET_HOURS } from '../../client/rules/cpe-standing';

/** The system locale's short numeric date, read in UTC so a stored day never shifts. */
export function entryDateText(date: Date, locale?: string): string {
  return date.toLocaleDateString(locale, { timeZone: 'UTC' });
}

/**
 * The ring's tooltip: 750 minutes → "12.5 of 40 h CPE this year (31%)", cut like
 * every figure; a person's own smaller target takes the place of 40.
 */
export function ringTitle(selectedYearMinutes: number, targetHours: number = YEARLY_RING_TARGET_HOURS): string {
  if (targetHours <= 0) return `${hoursOneDecimal(selectedYearMinutes)} h CPE this year (no target)`;
  const percent = wholePercent(selectedYearMinutes, targetHours * 60);
  return `${hoursOneDecimal(selectedYearMinutes)} of ${targetHours} h CPE this year (${percent}%)`;
}

/** The value at the right of a bar's label: "12.5 / 80 h". */
export function barValueText(minutes: number, targetHours: number): string {
  return `${hoursOneDecimal(minutes)} / ${targetHours} h`;
}
