// The change history as the triggers keep it in change_history. Table and
// column names in the queries come only from the fixed table list.
import {
  RECENT_CHANGES_LIMIT,
  isHistoryTable,
  labelColumns,
  parseChanges,
  tablesOfPage,
  type HistoryEntry,
  type HistoryOperations,
  type HistorySize,
  type HistoryTable,
  type RecentChangesQuery,
} from '../records/history';
import type { Database } from './database';

interface HistoryRow {
  id: number;
  changed_at: string;
  table_name: string;
  record_id: string;
  operation: HistoryEntry['operation'];
  changes_json: string;
  after_signing: number;
}

const HISTORY_COLUMNS = 'id, changed_at, table_name, record_id, operation, changes_json, after_signing';

function labelText(value: unknown): string | null {
  if (value === null || value === undefined || typeof value === 'object') return null;
  return String(value);
}

/** Each record's name: from its live row, else from the history's last word on it. */
async function recordLabels(db: Database, entries: HistoryEntry[]): Promise<void> {
  const byTable = new Map<HistoryTable, Set<string>>();
  for (const entry of entries) {
    if (!isHistoryTable(entry.table)) continue;
    const ids = byTable.get(entry.table) ?? new Set<string>();
    ids.add(entry.recordId);
    byTable.set(entry.table, ids);
  }
  const labels = new Map<string, string | null>();
  for (const [table, idSet] of byTable) {
    const ids = [...idSet];
    const marks = ids.map((_, index) => `$${index + 1}`).join(', ');
    const column = labelColumns[table];
    const live = await db.select<{ id: string; label: unknown }>(
      `SELECT id, ${column} AS label FROM ${table} WHERE id IN (${marks})`,
      ids,
    );
    for (const row of live) labels.set(`${table}\u0000${row.id}`, labelText(row.label));
    const gone = ids.filter((id) => !labels.has(`${table}\u0000${id}`));
    if (gone.length === 0) continue;
    const goneMarks = gone.map((_, index) => `$${index + 3}`).join(', ');
    const last = await db.select<{ record_id: string; label: unknown }>(
      `SELECT record_id, coalesce(json_extract(changes_json, '$.' || $2 || '.new'), json_extract(changes_json, '$.' || $2 || '.old')) AS label
         FROM change_history WHERE table_name = $1 AND record_id IN (${goneMarks}) AND json_extract(changes_json, '$.' || $2) IS NOT NULL
         ORDER BY id`,
      [table, column, ...gone],
    );
    for (const row of last) labels.set(`${table}\u0000${row.record_id}`, labelText(row.label));
  }
  for (const entry of entries) entry.recordLabel = labels.get(`${entry.table}\u0000${entry.recordId}`) ?? null;
}

function entryOf(row: HistoryRow): HistoryEntry {
  return {
    id: row.id,
    changedAt: row.changed_at,
    table: row.table_name,
    recordId: row.record_id,
    operation: row.operation,
    changes: parseChanges(row.changes_json),
    afterSigning: row.after_signing === 1,
    recordLabel: null,
  };
}

export function historyOperations(db: Database): HistoryOperations {
  return {
    async listRecordHistory(table: HistoryTable, recordId: string): Promise<HistoryEntry[]> {
      if (!isHistoryTable(table)) throw new Error(`no history is kept for ${String(table)}`);
      const rows = await db.select<HistoryRow>(
        `SELECT ${HISTORY_COLUMNS} FROM change_history WHERE table_name = $1 AND record_id = $2 ORDER BY id DESC`,
        [table, recordId],
      );
      const entries = rows.map(entryOf);
      await recordLabels(db, entries);
      return entries;
    },

    async listRecentChanges(query: RecentChangesQuery = {}): Promise<HistoryEntry[]> {
      const limit = Math.max(1, Math.floor(query.limit ?? RECENT_CHANGES_LIMIT));
      const tables = query.page ? tablesOfPage(query.page) : null;
      if (tables && tables.length === 0) return [];
      // An attachment's changes show with the page of the record it belongs to.
      const marks = tables ? tables.map((_, index) => `$${index + 2}`).join(', ') : '';
      const where = tables
        ? `WHERE table_name IN (${marks}) OR (table_name = 'attachment' AND coalesce(json_extract(changes_json, '$.record_table.new'), json_extract(changes_json, '$.record_table.old')) IN (${marks}))`
        : '';
      const rows = await db.select<HistoryRow>(
        `SELECT ${HISTORY_COLUMNS} FROM change_history ${where} ORDER BY id DESC LIMIT $1`,
        [limit, ...(tables ?? [])],
      );
      const entries = rows.map(entryOf);
      await recordLabels(db, entries);
      return entries;
    },

    async getHistorySize(): Promise<HistorySize> {
      const [row] = await db.select<{ entries: number; bytes: number }>(
        `SELECT count(*) AS entries,
                coalesce(sum(length(CAST(changes_json AS BLOB)) + length(CAST(table_name AS BLOB)) +
                             length(CAST(record_id AS BLOB)) + length(changed_at) + length(operation) + 9), 0) AS bytes
           FROM change_history`,
      );
      return { entries: row?.entries ?? 0, bytes: row?.bytes ?? 0 };
    },
  };
}
