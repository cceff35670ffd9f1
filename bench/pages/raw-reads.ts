// What the page benchmarks share: the median, the reads a page sends, and
// raw_query (the raw SQLite C API) timing a list of reads on the test host's
// database file.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { hostCommands } from '../../ui/client/host-commands';
import type { RunningDevhost } from '../../ui/tests/devhost';

const rawQuery = fileURLToPath(new URL('../../build/bench/pages/raw_query', import.meta.url));

export const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** A read with the values bound to its $1, $2, ... */
export interface BoundRead {
  query: string;
  values: readonly unknown[];
}

/** A value as raw_query takes it, bound the way the bridge binds it: numbers as REAL, lists as their JSON text. */
function valueArgument(value: unknown): string {
  if (value === null || value === undefined) return '=n';
  if (typeof value === 'number') return `=r:${value}`;
  if (typeof value === 'string') return `=t:${value}`;
  return `=t:${JSON.stringify(value)}`;
}

/** The median milliseconds of one pass over `reads` in raw_query, and the rows that pass read. */
export function rawReads(devhost: RunningDevhost, runs: number, reads: readonly (string | BoundRead)[]): { ms: number; rows: number } {
  const readArguments = reads.flatMap((read) =>
    typeof read === 'string' ? [read] : [read.query, ...read.values.map(valueArgument)],
  );
  const [ms, rows] = execFileSync(rawQuery, [join(devhost.dataDir, 'tarnwick.db'), String(runs), ...readArguments])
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

/** The selects the page sends while `action` runs, with their values. */
export async function selectsDuring(page: Page, action: () => Promise<void>): Promise<BoundRead[]> {
  const queries: BoundRead[] = [];
  const record = (request: { url(): string; postData(): string | null }) => {
    if (!request.url().endsWith('/ipc')) return;
    const { cmd, args } = JSON.parse(request.postData() ?? '{}') as { cmd: string; args: { query?: string; values?: unknown[] } };
    if (cmd !== hostCommands.select) return;
    queries.push({ query: args.query!, values: args.values ?? [] });
  };
  page.on('request', record);
  try {
    await action();
  } finally {
    page.off('request', record);
  }
  return queries;
}
