// Texts the record pages build the same way.

/** A stored calendar day in the system locale, read in UTC so it never shifts: "Dec 15, 2026". */
export function shownDay(date: Date, locale?: string): string {
  return date.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric', timeZone: 'UTC' });
}

/** The one human-readable line a failed operation carries. */
export function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
