// "Add to calendar": the audit year's due dates as one .ics file in Downloads.
import { downloadTextFile } from '../../kit/download';
import { dueDateEvents, type DueDateRecords } from './due-dates';
import { writeCalendar, type CalendarFile } from './ics-writer';

export const PRODUCT_ID = '-//Brellwick//Tessary//EN';

export function calendarFileName(auditYear: number): string {
  return `brellwick-due-dates-FY${auditYear}.ics`;
}

export function buildCalendar(records: DueDateRecords, auditYear: number, organizationName: string, now: Date, today: Date): CalendarFile {
  const name = organizationName.trim();
  return {
    name: `${name ? `${name} \u2014 ` : ''}FY${auditYear} due dates`,
    productId: PRODUCT_ID,
    events: dueDateEvents(records, auditYear, today),
    stamp: now,
  };
}

/** Saves the file and returns how many events it holds. */
export function saveCalendar(file: CalendarFile, auditYear: number): number {
  downloadTextFile({ fileName: calendarFileName(auditYear), text: writeCalendar(file) }, 'text/calendar;charset=utf-8');
  return file.events.length;
}

export function savedCalendarText(count: number, auditYear: number): string {
  return `Saved ${count} FY${auditYear} ${count === 1 ? 'date' : 'dates'} to your Downloads \u2014 open the file to add them to your calendar.`;
}
