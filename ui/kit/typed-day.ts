// Reading a day as people type it into a plain text field. A browser's own
// date field behaves differently in every engine (WebKitGTK's does not move on
// from month to day as digits are typed and drops what it cannot place), so
// the kit's date field is text and this is its one reading.
import { parseDayText } from '../client/conventions/dates';

export type TypedDay =
  | { kind: 'empty' }
  /** A day that exists, as YYYY-MM-DD. */
  | { kind: 'day'; text: string }
  /** Digits and separators that are not yet a whole date. */
  | { kind: 'partial' }
  /** A whole date that names no day (02/30/2026), shaped YYYY-MM-DD so every date check refuses it. */
  | { kind: 'impossible'; text: string };

const pad = (value: string, width: number) => value.padStart(width, '0');

const FORMS: Array<{ pattern: RegExp; order: 'ymd' | 'mdy' }> = [
  { pattern: /^(\d{4})-(\d{1,2})-(\d{1,2})$/, order: 'ymd' },
  { pattern: /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/, order: 'mdy' },
  { pattern: /^(\d{2})(\d{2})(\d{4})$/, order: 'mdy' },
];

/** "2/28/2026", "02/28/2026", "02282026" and "2026-02-28" all read as 2026-02-28. */
export function readTypedDay(typed: string): TypedDay {
  const text = typed.trim();
  if (text === '') return { kind: 'empty' };
  for (const { pattern, order } of FORMS) {
    const match = pattern.exec(text);
    if (!match) continue;
    const [first = '', second = '', third = ''] = match.slice(1);
    const [year, month, day] = order === 'ymd' ? [first, second, third] : [third, first, second];
    const iso = `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
    return parseDayText(iso) ? { kind: 'day', text: iso } : { kind: 'impossible', text: iso };
  }
  return { kind: 'partial' };
}

/** What a date field keeps of a keystroke or a paste: digits and the separators of a date. */
export function dateCharacters(typed: string): string {
  return typed.replace(/[^\d/.\-\s]/g, '');
}

/** A stored day (YYYY-MM-DD) as the field shows it: 02/28/2026. */
export function typedDayText(iso: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  return match ? `${match[2]}/${match[3]}/${match[1]}` : iso;
}
