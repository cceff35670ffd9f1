// The patch rule shared by most updates: only the fields present in the patch
// are written, in a fixed order, and updated_at moves only when something did.
// A patch that gives every column the value it already holds matches no row,
// so a save with nothing changed writes nothing: no updated_at, and so no
// change-history entry (the history triggers fire on any column that differs).
import { nowStamp } from '../conventions/dates';
import type { Database, Param } from './database';

export interface PatchColumn<Patch> {
  field: keyof Patch & string;
  column: string;
  /** How the value is stored; dates become ISO text and null stays null by default. */
  store?: (value: NonNullable<Patch[keyof Patch]>) => Param;
}

/** The column of each field, in the fields' order: snake case, unless `renamed` says otherwise. */
export function columnsOf<Patch extends object>(
  fields: readonly (keyof Patch & string)[],
  renamed: Partial<Record<keyof Patch & string, string>> = {},
): PatchColumn<Patch>[] {
  return fields.map((field) => ({
    field,
    column: renamed[field] ?? field.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`),
  }));
}

export interface PatchStatement {
  query: string;
  params: Param[];
}

/** The UPDATE for a patch, or null when the patch names no field. */
export function patchStatement<Patch extends object>(
  table: string,
  id: string,
  patch: Patch,
  columns: readonly PatchColumn<Patch>[],
  options: { stampUpdatedAt: boolean; unchangedSince?: string },
): PatchStatement | null {
  const assignments: string[] = [];
  const differs: string[] = [];
  const params: Param[] = [];
  for (const { field, column, store } of columns) {
    if (!Object.prototype.hasOwnProperty.call(patch, field)) continue;
    const value = (patch as Record<string, unknown>)[field];
    if (value === undefined) continue;
    params.push(value === null ? null : store ? store(value as NonNullable<Patch[keyof Patch]>) : (value as Param));
    assignments.push(`${column} = $${params.length}`);
    differs.push(`${column} IS NOT $${params.length}`);
  }
  if (assignments.length === 0) return null;
  if (options.stampUpdatedAt) {
    params.push(nowStamp());
    assignments.push(`updated_at = $${params.length}`);
  }
  params.push(id);
  const where = [`id = $${params.length}`, `(${differs.join(' OR ')})`];
  // Written only over the version the caller read and checked; another writer's change meanwhile matches no row.
  if (options.unchangedSince !== undefined) {
    params.push(options.unchangedSince);
    where.push(`updated_at IS $${params.length}`);
  }
  return { query: `UPDATE ${table} SET ${assignments.join(', ')} WHERE ${where.join(' AND ')}`, params };
}

/** Runs the patch's UPDATE, if any. The caller reads the record back. */
export async function applyPatch<Patch extends object>(
  db: Database,
  table: string,
  id: string,
  patch: Patch,
  columns: readonly PatchColumn<Patch>[],
  options: { stampUpdatedAt: boolean },
): Promise<void> {
  const statement = patchStatement(table, id, patch, columns, options);
  if (statement) await db.execute(statement.query, statement.params);
}
