// A small iCalendar (RFC 5545) writer for all-day events: TEXT values
// escaped (3.3.11), content lines folded at 75 octets without splitting a
// UTF-8 character (3.1), CRLF after every line.
import { dayText } from '../../client/conventions/dates';

export interface AllDayEvent {
  /** Stable across exports, so importing again updates the event instead of adding a second. */
  uid: string;
  /** The calendar day (UTC midnight, as the records store days). */
  day: Date;
  summary: string;
  description?: string;
  /**
   * SEQUENCE: the event's revision. It must grow with every change to the
   * event and stay put while the event does not change, so a calendar takes
   * an updated date and leaves an unchanged event alone.
   */
  revision: number;
}

export interface CalendarFile {
  /** The calendar's name, shown by clients that name imported calendars. */
  name: string;
  /** PRODID: who wrote the file. */
  productId: string;
  events: readonly AllDayEvent[];
  /** DTSTAMP of every event: when the file was written. */
  stamp: Date;
}

/** TEXT escaping: backslash, semicolon and comma get a backslash; a line break becomes \n. */
export function escapeText(text: string): string {
  return text.replace(/[\\;,]/g, (character) => `\\${character}`).replace(/\r\n|\r|\n/g, '\\n');
}

const encoder = new TextEncoder();
const MAX_OCTETS = 75;

/** One content line folded: no line over 75 octets, each continuation starting with a space. */
export function foldLine(line: string): string {
  if (encoder.encode(line).length <= MAX_OCTETS) return line;
  const pieces: string[] = [];
  let current = '';
  let octets = 0;
  // The first line holds 75 octets; a continuation's leading space takes one of its 75.
  let limit = MAX_OCTETS;
  for (const character of line) {
    const size = encoder.encode(character).length;
    if (octets + size > limit) {
      pieces.push(current);
      current = '';
      octets = 0;
      limit = MAX_OCTETS - 1;
    }
    current += character;
    octets += size;
  }
  pieces.push(current);
  return pieces.join('\r\n ');
}

/** RFC 5545's INTEGER is a signed 32-bit value. */
const MAX_SEQUENCE = 2_147_483_647;

/** YYYYMMDD of a stored day. */
function dateValue(day: Date): string {
  return dayText(day).replace(/-/g, '');
}

/** YYYYMMDDTHHMMSSZ. */
function stampValue(instant: Date): string {
  return instant.toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '');
}

export function writeCalendar(file: CalendarFile): string {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', `PRODID:${file.productId}`, 'CALSCALE:GREGORIAN', 'METHOD:PUBLISH'];
  lines.push(`X-WR-CALNAME:${escapeText(file.name)}`);
  const stamp = stampValue(file.stamp);
  for (const event of file.events) {
    const sequence = Math.min(MAX_SEQUENCE, Math.max(0, Math.floor(event.revision)));
    const next = new Date(event.day.getTime() + 86_400_000);
    lines.push(
      'BEGIN:VEVENT',
      `UID:${event.uid}`,
      `DTSTAMP:${stamp}`,
      `SEQUENCE:${sequence}`,
      `DTSTART;VALUE=DATE:${dateValue(event.day)}`,
      `DTEND;VALUE=DATE:${dateValue(next)}`,
      `SUMMARY:${escapeText(event.summary)}`,
    );
    if (event.description) lines.push(`DESCRIPTION:${escapeText(event.description)}`);
    // A due date marks a day; it does not make the user busy.
    lines.push('TRANSP:TRANSPARENT', 'END:VEVENT');
  }
  lines.push('END:VCALENDAR');
  return lines.map(foldLine).join('\r\n') + '\r\n';
}
