import { describe, expect, it } from 'vitest';
import { importSummary } from './import-summary';

const skips = (count: number) =>
  Array.from({ length: count }, (_, index) => ({ line: index + 2, reason: `reason ${index + 2}` }));

describe('import result texts', () => {
  it.each([
    { imported: 0, skipped: 0, count: 'Imported 0 CPE entries.', rows: null },
    { imported: 1, skipped: 0, count: 'Imported 1 CPE entry.', rows: null },
    { imported: 2, skipped: 1, count: 'Imported 2 CPE entries.', rows: '1 row skipped:' },
    { imported: 0, skipped: 2, count: 'Imported 0 CPE entries.', rows: '2 rows skipped:' },
  ])('$imported imported, $skipped skipped', ({ imported, skipped, count, rows }) => {
    const summary = importSummary({ imported, skipped: skips(skipped) });
    expect(summary.imported).toBe(count);
    expect(summary.skipped).toBe(rows);
  });

  it('lists each skipped row with its line and reason', () => {
    const summary = importSummary({
      imported: 1,
      skipped: [
        { line: 3, reason: 'topic is required' },
        { line: 5, reason: 'hours "1,5" must be between 0.25 and 24' },
      ],
    });
    expect(summary.skippedLines).toEqual(['line 3: topic is required', 'line 5: hours "1,5" must be between 0.25 and 24']);
  });

  it.each([
    { skipped: 8, lines: 8, last: 'line 9: reason 9' },
    { skipped: 9, lines: 9, last: '\u2026and 1 more' },
    { skipped: 20, lines: 9, last: '\u2026and 12 more' },
  ])('lists at most 8 skipped rows, then counts the rest ($skipped skipped)', ({ skipped, lines, last }) => {
    const summary = importSummary({ imported: 0, skipped: skips(skipped) });
    expect(summary.skippedLines).toHaveLength(lines);
    expect(summary.skippedLines.slice(0, 8)).toEqual(skips(Math.min(8, skipped)).map((row) => `line ${row.line}: ${row.reason}`));
    expect(summary.skippedLines.at(-1)).toBe(last);
  });

  it('names the columns the import reads', () => {
    expect(importSummary({ imported: 0, skipped: [] }).columns).toBe(
      'Columns: Auditor, Email, Date, Topic, Hours, Category, Provider, Notes \u2014',
    );
  });
});
