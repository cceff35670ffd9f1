// Figures as pages print them. Shown values are cut, never rounded up: 19.98
// hours is "19.9", not "20.0", so a figure below a threshold never reads as
// reaching it.

/** Hours of whole minutes with one decimal, cut: 1,199 → "19.9", 90 → "1.5", 480 → "8.0". */
export function hoursOneDecimal(minutes: number): string {
  // Tenths of an hour are six minutes: whole-number arithmetic, no binary fractions.
  const tenths = Math.floor(minutes / 6);
  return (tenths / 10).toFixed(1);
}

/** A whole percentage of `part` in `whole`, cut: 2,398 of 2,400 → 99. */
export function wholePercent(part: number, whole: number): number {
  if (whole <= 0) return 0;
  return Math.floor((part * 100) / whole);
}
