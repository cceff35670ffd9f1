// Pieces shared by the quality-register record groups: the next free sort
// order and the one-statement seeding of a starter pack. Both are worked out
// inside the statement that writes, so operations started together (or a
// second window on the same file) never share a sort order or load a pack twice.
import type { SeedResult } from '../records/quality';
import { missingStarterRows } from '../../content/starter-missing';
import type { Database, Param } from './database';

export type SortedTable = 'quality_objective' | 'qm_policy';

/** The largest sort order in the table plus one, or 0 for an empty table, as an SQL expression. */
export function nextSortOrderSql(table: SortedTable): string {
  return `(SELECT COALESCE(MAX(sort_order) + 1, 0) FROM ${table})`;
}

/**
 * The sort order of a new row: the one given, or the next free one taken by
 * the INSERT itself. `slot` is the parameter that carries the given one (or null).
 */
export function sortOrderValueSql(table: SortedTable, slot: string): string {
  return `COALESCE(${slot}, ${nextSortOrderSql(table)})`;
}

export interface StarterSeeding<Row extends { readonly code: string }> {
  pack: readonly Row[];
  /** Codes already present, whatever their rows' content now. */
  existingCodes(): Promise<(string | null)[]>;
  table: string;
  /** The columns written from `values`; `code` is one of them. */
  columns: readonly string[];
  /** The stored values of one selected row, in column order. */
  values(row: Row): Param[];
  /** Further columns that, with the code, make a row already present (the plan's year). */
  presentWith?: readonly string[];
  /** Objectives and policies: the new rows take sort orders after every existing row, in pack order. */
  sortOrderOf?: SortedTable;
}

/**
 * One INSERT of the selected pack rows that skips, row by row, any code that
 * is present by the time it runs; SQLite runs it as one write, so it is
 * stored whole or not at all and two seedings never add a code twice.
 */
export function guardedStarterInsert<Row extends { readonly code: string }>(
  seeding: StarterSeeding<Row>,
  selected: readonly Row[],
): { query: string; params: Param[] } {
  const { table, columns } = seeding;
  const params: Param[] = [];
  const tuples = selected.map((row, position) => {
    const slots = [...seeding.values(row), position].map((value) => {
      params.push(value);
      return `$${params.length}`;
    });
    return `(${slots.join(', ')})`;
  });
  // VALUES names its columns column1, column2, …; the last one is the pack position.
  const packColumn = (column: string) => `pack.column${columns.indexOf(column) + 1}`;
  const positionColumn = `pack.column${columns.length + 1}`;
  const written = [...columns];
  const selectedValues = columns.map(packColumn);
  if (seeding.sortOrderOf) {
    written.push('sort_order');
    selectedValues.push(`${nextSortOrderSql(seeding.sortOrderOf)} + ROW_NUMBER() OVER (ORDER BY ${positionColumn}) - 1`);
  }
  const sameRow = ['code', ...(seeding.presentWith ?? [])]
    .map((column) => `present.${column} = ${packColumn(column)}`)
    .join(' AND ');
  const query =
    `INSERT INTO ${table} (${written.join(', ')}) ` +
    `SELECT ${selectedValues.join(', ')} FROM (VALUES ${tuples.join(', ')}) AS pack ` +
    `WHERE NOT EXISTS (SELECT 1 FROM ${table} AS present WHERE ${sameRow}) ORDER BY ${positionColumn}`;
  return { query, params };
}

/** Adds the pack rows whose code is missing; rows the user wrote (no code) never count. */
export async function seedMissingStarterRows<Row extends { readonly code: string }>(
  db: Database,
  seeding: StarterSeeding<Row>,
): Promise<SeedResult> {
  const selected = missingStarterRows(seeding.pack, await seeding.existingCodes());
  if (selected.length === 0) return { added: 0, skippedExisting: seeding.pack.length };
  const { query, params } = guardedStarterInsert(seeding, selected);
  // A seeding that ran meanwhile may have added some of them: count what this one stored.
  const { rowsAffected } = await db.execute(query, params);
  return { added: rowsAffected, skippedExisting: seeding.pack.length - rowsAffected };
}
