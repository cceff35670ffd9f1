// The texts of the import result box.
import type { ImportResult } from '../csv/cpe-import';
import { IMPORT_COLUMNS } from '../csv/exports';

/** Skipped rows listed one by one; the rest are counted in a last line. */
export const LISTED_SKIPS = 8;

export interface ImportSummary {
  imported: string;
  /** Null when no row was skipped. */
  skipped: string | null;
  skippedLines: string[];
  columns: string;
}

const plural = (count: number, one: string, many: string): string => `${count} ${count === 1 ? one : many}`;

export function importSummary(result: ImportResult): ImportSummary {
  const { imported, skipped } = result;
  const skippedLines = skipped.slice(0, LISTED_SKIPS).map((row) => `line ${row.line}: ${row.reason}`);
  if (skipped.length > LISTED_SKIPS) skippedLines.push(`\u2026and ${skipped.length - LISTED_SKIPS} more`);
  return {
    imported: `Imported ${plural(imported, 'CPE entry', 'CPE entries')}.`,
    skipped: skipped.length > 0 ? `${plural(skipped.length, 'row', 'rows')} skipped:` : null,
    skippedLines,
    columns: `Columns: ${IMPORT_COLUMNS.join(', ')} \u2014`,
  };
}
