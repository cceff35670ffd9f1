// What the page benchmarks share: the median, and raw_query (the raw SQLite C
// API) timing a list of reads on the test host's database file.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { RunningDevhost } from '../../ui/tests/devhost';

const rawQuery = fileURLToPath(new URL('../../build/bench/pages/raw_query', import.meta.url));

export const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** The median milliseconds of one pass over `reads` in raw_query, and the rows that pass read. */
export function rawReads(devhost: RunningDevhost, runs: number, reads: readonly string[]): { ms: number; rows: number } {
  const [ms, rows] = execFileSync(rawQuery, [join(devhost.dataDir, 'tarnwick.db'), String(runs), ...reads])
    .toString()
    .trim()
    .split(' ')
    .map(Number) as [number, number];
  return { ms, rows };
}

/** One figure of a benchmark's printout: name, milliseconds, and its ratio to the raw reads. */
export function ratioLine(name: string, ms: number, rawMs: number, against = 'the raw reads'): string {
  return `${name.padEnd(44)} ${ms.toFixed(1).padStart(8)} ms   ${(ms / rawMs).toFixed(1).padStart(6)}x ${against}`;
}

export function rawLine(name: string, raw: { ms: number; rows: number }): string {
  return `${name.padEnd(44)} ${raw.ms.toFixed(1).padStart(8)} ms   (${raw.rows} rows)`;
}
