// The one CSV writer: UTF-8 with a byte-order mark (so spreadsheets read it
// as UTF-8), CR LF between records, no break after the last one.
import { dayText, todayText } from '../../client/conventions/dates';
import { downloadTextFile } from '../../kit/download';

export type CsvCell = string | number | null | undefined;

const NEEDS_QUOTES = /[",\r\n]/;

/**
 * Text a spreadsheet would take for a formula: a cell beginning with =, +,
 * -, @, a tab or a carriage return (also behind apostrophes, so that the
 * guard below can be undone exactly).
 */
const FORMULA_START = /^'*[=+\-@\t\r]/;

/**
 * One cell as it goes into the file. Text that a spreadsheet would run as a
 * formula gets a leading apostrophe inside a quoted cell, which spreadsheets
 * show as text; numbers and every other text are written exactly as before.
 */
export function csvCell(value: CsvCell): string {
  if (value === null || value === undefined) return '';
  const text = String(value);
  if (typeof value === 'string' && FORMULA_START.test(text)) return `"'${text.replace(/"/g, '""')}"`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** A cell read back as the text its writer meant: the formula guard taken off. */
export function unguardedCell(cell: string): string {
  return cell.startsWith("'") && FORMULA_START.test(cell.slice(1)) ? cell.slice(1) : cell;
}

export function writeCsv(records: readonly (readonly CsvCell[])[]): string {
  return `\uFEFF${records.map((record) => record.map(csvCell).join(',')).join('\r\n')}`;
}

/** A stored calendar date as YYYY-MM-DD (its UTC day); empty when there is none. */
export function csvDate(date: Date | null | undefined): string {
  return date ? dayText(date) : '';
}

/** "brellwick-cpe" → "brellwick-cpe-2025-03-10.csv", with today's local date. */
export function csvFileName(baseName: string): string {
  return `${baseName}-${todayText()}.csv`;
}

export interface CsvFile {
  fileName: string;
  text: string;
}

/** Hands the file to the web view's download, which saves it in the Downloads folder. */
export function downloadCsv(file: CsvFile): void {
  downloadTextFile(file, 'text/csv;charset=utf-8');
}
