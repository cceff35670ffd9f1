// The audit-year selector's choices: from four years ahead down to six years
// back, newest first. The year is passed in so a start in a new calendar
// year shifts the whole list.

export const YEARS_AHEAD = 4;
export const YEARS_BACK = 6;

export function auditYearChoices(currentYear: number): number[] {
  const years: number[] = [];
  for (let year = currentYear + YEARS_AHEAD; year >= currentYear - YEARS_BACK; year -= 1) years.push(year);
  return years;
}
