// Stored calendar days as pages print them.

// One formatter per locale: building one per date costs about a millisecond,
// seconds for a list of thousands.
const formats = new Map<string, Intl.DateTimeFormat>();

/** The system locale's date with a short month, read in UTC so a stored day never shifts: "Mar 5, 2026". */
export function shortDateText(date: Date, locale?: string): string {
  const key = locale ?? '';
  let format = formats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { timeZone: 'UTC', year: 'numeric', month: 'short', day: 'numeric' });
    formats.set(key, format);
  }
  return format.format(date);
}
