// Dates that are possible but probably mistyped: the form asks once before
// saving them ("Save anyway"), never refuses. One wording for every form.

/** A person as far as a dated paper of theirs is concerned. */
export interface Signer {
  name: string;
  /** Calendar date (UTC midnight) they left; null while with the organisation. */
  separationDate: Date | null;
}

export interface DayToCheck {
  /** The field's caption, quoted in the warning. */
  label: string;
  /** Calendar date (UTC midnight) as typed. */
  day: Date;
  /** The user's local calendar date as UTC midnight. */
  today: Date;
  /** How the form shows a day. */
  showDay: (date: Date) => string;
}

/** "“Date signed” is Jun 29, 2026, after today." or null. */
export function futureDayProblem({ label, day, today, showDay }: DayToCheck): string | null {
  return day.getTime() > today.getTime() ? `\u201c${label}\u201d is ${showDay(day)}, after today.` : null;
}

/** "Cy Former left on Feb 28, 2026; this statement is dated after that." or null. */
export function leftBeforeProblem(signer: Signer, day: Date, showDay: (date: Date) => string): string | null {
  if (signer.separationDate === null || day.getTime() <= signer.separationDate.getTime()) return null;
  return `${signer.name} left on ${showDay(signer.separationDate)}; this statement is dated after that.`;
}

/** The problems found, in one warning, with what to do about them; null when there are none. */
export function dateWarning(problems: readonly (string | null)[]): string | null {
  const found = problems.filter((problem): problem is string => problem !== null);
  return found.length === 0 ? null : `${found.join(' ')} Correct it, or press \u201cSave anyway\u201d to keep it.`;
}
