// Pieces shared by the quality-register record groups: the next free sort
// order and the one-statement seeding of a starter pack.
import type { SeedResult } from '../records/quality';
import { missingStarterRows } from '../../content';
import type { Database, Param } from './database';

/** The largest sort order in the table plus one, or 0 for an empty table. */
export async function nextFreeSortOrder(db: Database, table: 'quality_objective' | 'qm_policy'): Promise<number> {
  const [row] = await db.select<{ next: number | null }>(`SELECT MAX(sort_order) + 1 AS next FROM ${table}`);
  return row?.next ?? 0;
}

/** One INSERT of many rows, so the rows are stored all together or not at all. */
export function multiRowInsert(
  table: string,
  columns: readonly string[],
  rows: readonly (readonly Param[])[],
): { query: string; params: Param[] } {
  const params: Param[] = [];
  const tuples = rows.map((row) => {
    const slots = row.map((value) => {
      params.push(value);
      return `$${params.length}`;
    });
    return `(${slots.join(', ')})`;
  });
  return { query: `INSERT INTO ${table} (${columns.join(', ')}) VALUES ${tuples.join(', ')}`, params };
}

export interface StarterSeeding<Row extends { readonly code: string }> {
  pack: readonly Row[];
  /** Codes already present, whatever their rows' content now. */
  existingCodes(): Promise<(string | null)[]>;
  table: string;
  columns: readonly string[];
  /** The stored values of the selected rows, in pack order. */
  values(selected: readonly Row[]): Promise<Param[][]>;
}

/** Adds the pack rows whose code is missing; rows the user wrote (no code) never count. */
export async function seedMissingStarterRows<Row extends { readonly code: string }>(
  db: Database,
  seeding: StarterSeeding<Row>,
): Promise<SeedResult> {
  const selected = missingStarterRows(seeding.pack, await seeding.existingCodes());
  const skippedExisting = seeding.pack.length - selected.length;
  if (selected.length === 0) return { added: 0, skippedExisting };
  const { query, params } = multiRowInsert(seeding.table, seeding.columns, await seeding.values(selected));
  await db.execute(query, params);
  return { added: selected.length, skippedExisting };
}
