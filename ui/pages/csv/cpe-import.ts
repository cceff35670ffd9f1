// CPE history from a spreadsheet: each row is checked and created on its own;
// a bad row is skipped with its reason and the rest go on.
import { parseDayText } from '../../client/conventions/dates';
import { cpeCategories, type CpeCategory } from '../../client/conventions/value-sets';
import type { DataClient } from '../../client/data-client';
import type { Staff } from '../../client/records/staff';
import { readCsv } from './csv-reader';
import { unguardedCell } from './csv-writer';

export interface SkippedRow {
  line: number;
  reason: string;
}

export interface ImportResult {
  imported: number;
  skipped: SkippedRow[];
}

export const MIN_IMPORT_HOURS = 0.25;
export const MAX_IMPORT_HOURS = 24;

const COLUMNS = ['auditor', 'email', 'date', 'topic', 'hours', 'category', 'provider', 'notes'] as const;
type Column = (typeof COLUMNS)[number];

const NO_DATA = 'no data rows found (need a header row plus at least one entry)';
const BAD_HEADER = 'header row must include Date, Topic, Hours, Category, and Auditor or Email (use the CSV template)';

/** YYYY-MM-DD is that day; other text goes through the general date reader and keeps its calendar day. */
export function importDate(cell: string): Date | null {
  if (cell === '') return null;
  if (/^\d{4}-\d{2}-\d{2}$/.test(cell)) return parseDayText(cell);
  const parsed = new Date(cell);
  if (Number.isNaN(parsed.getTime())) return null;
  return new Date(Date.UTC(parsed.getFullYear(), parsed.getMonth(), parsed.getDate()));
}

export function importCategory(cell: string): CpeCategory | null {
  return cpeCategories.find((category) => category.toLowerCase() === cell.toLowerCase()) ?? null;
}

export async function importCpe(client: DataClient, staff: readonly Staff[], text: string): Promise<ImportResult> {
  const records = readCsv(text.replace(/^\uFEFF/, ''))
    .map((record) => record.map(unguardedCell))
    .filter((record) => record.some((cell) => cell.trim() !== ''));
  if (records.length < 2) return { imported: 0, skipped: [{ line: 1, reason: NO_DATA }] };

  const header = records[0]!.map((cell) => cell.trim().toLowerCase());
  const index = new Map<Column, number>();
  for (const column of COLUMNS) {
    const at = header.indexOf(column);
    if (at >= 0) index.set(column, at);
  }
  const hasPerson = index.has('auditor') || index.has('email');
  if (!hasPerson || !(['date', 'topic', 'hours', 'category'] as const).every((column) => index.has(column))) {
    return { imported: 0, skipped: [{ line: 1, reason: BAD_HEADER }] };
  }

  const byEmail = new Map(staff.map((person) => [person.email.trim().toLowerCase(), person]));
  const byName = new Map(staff.map((person) => [person.displayName.trim().toLowerCase(), person]));

  let imported = 0;
  const skipped: SkippedRow[] = [];
  for (let row = 1; row < records.length; row += 1) {
    const record = records[row]!;
    const cell = (column: Column): string => {
      const at = index.get(column);
      return at === undefined ? '' : (record[at] ?? '').trim();
    };
    const skip = (reason: string) => skipped.push({ line: row + 1, reason });

    const email = cell('email');
    const auditor = cell('auditor');
    const person = (email !== '' ? byEmail.get(email.toLowerCase()) : undefined) ?? (auditor !== '' ? byName.get(auditor.toLowerCase()) : undefined);
    if (!person) {
      skip(`no staff member matches "${email || auditor || '(blank)'}" — add them on this screen first`);
      continue;
    }
    const eventDate = importDate(cell('date'));
    if (!eventDate) {
      skip(`unreadable date "${cell('date')}" (use YYYY-MM-DD)`);
      continue;
    }
    const hours = Number(cell('hours'));
    if (!Number.isFinite(hours) || hours < MIN_IMPORT_HOURS || hours > MAX_IMPORT_HOURS) {
      skip(`hours "${cell('hours')}" must be between 0.25 and 24`);
      continue;
    }
    const category = importCategory(cell('category'));
    if (!category) {
      skip(`category "${cell('category')}" must be one of Government, General, Other`);
      continue;
    }
    const topic = cell('topic');
    if (topic === '') {
      skip('topic is required');
      continue;
    }
    const provider = cell('provider');
    const notes = cell('notes');
    try {
      await client.createCpeEvent(person.id, {
        eventDate,
        topic,
        hours,
        category,
        ...(provider !== '' ? { provider } : {}),
        ...(notes !== '' ? { notes } : {}),
      });
      imported += 1;
    } catch (error) {
      skip(error instanceof Error ? error.message : String(error));
    }
  }
  return { imported, skipped };
}
