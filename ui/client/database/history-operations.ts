// The change history as the triggers keep it in change_history. Table and
// column names in the queries come only from the fixed table list.
import {
  RECENT_CHANGES_LIMIT,
  attachedNameColumns,
  attachedRecordOf,
  isHistoryTable,
  joinedName,
  labelColumns,
  parseChanges,
  tablesOfPage,
  type HistoryEntry,
  type HistoryOperations,
  type HistorySize,
  type HistoryTable,
  type LastChange,
  type LastChangesQuery,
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

type Names = Map<string, { name: string | null; live: boolean }>;
const keyOf = (table: string, id: string) => `${table}\u0000${id}`;

/**
 * Each record's name from the given columns: from its live row, else from the
 * history's last word on each column before it was deleted. Table and column
 * names come from the fixed lists, never from stored text.
 */
async function recordNames(db: Database, wanted: Map<HistoryTable, Set<string>>, columnsOf: (table: HistoryTable) => readonly string[]): Promise<Names> {
  const names: Names = new Map();
  for (const [table, idSet] of wanted) {
    const ids = [...idSet];
    const columns = columnsOf(table);
    const marks = ids.map((_, index) => `$${index + 1}`).join(', ');
    const picked = columns.map((column, index) => `${column} AS c${index}`).join(', ');
    const live = await db.select<Record<string, unknown> & { id: string }>(`SELECT id, ${picked} FROM ${table} WHERE id IN (${marks})`, ids);
    for (const row of live) names.set(keyOf(table, row.id), { name: joinedName(columns.map((_, index) => row[`c${index}`])), live: true });
    const gone = ids.filter((id) => !names.has(keyOf(table, id)));
    if (gone.length === 0) continue;
    const goneMarks = gone.map((_, index) => `$${index + 2}`).join(', ');
    const said = columns
      .map((column, index) => `coalesce(json_extract(changes_json, '$.${column}.new'), json_extract(changes_json, '$.${column}.old')) AS c${index}`)
      .join(', ');
    const mentioned = columns.map((column) => `json_extract(changes_json, '$.${column}') IS NOT NULL`).join(' OR ');
    const history = await db.select<Record<string, unknown> & { record_id: string }>(
      `SELECT record_id, ${said} FROM change_history WHERE table_name = $1 AND record_id IN (${goneMarks}) AND (${mentioned}) ORDER BY id`,
      [table, ...gone],
    );
    // Each column's last recorded value: a later entry that leaves a column out keeps the earlier one.
    const last = new Map<string, unknown[]>();
    for (const row of history) {
      const values = last.get(row.record_id) ?? columns.map(() => null);
      columns.forEach((_, index) => {
        const value = row[`c${index}`];
        if (value !== null && value !== undefined) values[index] = value;
      });
      last.set(row.record_id, values);
    }
    for (const id of gone) names.set(keyOf(table, id), { name: joinedName(last.get(id) ?? []), live: false });
  }
  return names;
}

function gather(wanted: Map<HistoryTable, Set<string>>, table: string, id: string): void {
  if (!isHistoryTable(table)) return;
  const ids = wanted.get(table) ?? new Set<string>();
  ids.add(id);
  wanted.set(table, ids);
}

/** Names each entry's record and, for a file's entry, the record the file belongs to. */
async function recordLabels(db: Database, entries: HistoryEntry[]): Promise<void> {
  const own = new Map<HistoryTable, Set<string>>();
  const attached = new Map<HistoryTable, Set<string>>();
  for (const entry of entries) {
    gather(own, entry.table, entry.recordId);
    const record = attachedRecordOf(entry);
    if (record) gather(attached, record.table, record.id);
  }
  const labels = await recordNames(db, own, (table) => [labelColumns[table]]);
  const parents = await recordNames(db, attached, attachedNameColumns);
  for (const entry of entries) {
    entry.recordLabel = labels.get(keyOf(entry.table, entry.recordId))?.name ?? null;
    const record = attachedRecordOf(entry);
    if (!record) continue;
    const parent = parents.get(keyOf(record.table, record.id));
    // A table this version does not know is named by its kind alone.
    entry.attachedTo = { table: record.table, label: parent?.name ?? null, gone: parent ? !parent.live : false };
  }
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
    attachedTo: null,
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

    async listLastChanges(query: LastChangesQuery): Promise<LastChange[]> {
      const records = (query.records ?? []).filter(isHistoryTable);
      const tables = (query.tables ?? []).filter(isHistoryTable);
      const found: LastChange[] = [];
      if (records.length > 0) {
        const marks = records.map((_, index) => `$${index + 1}`).join(', ');
        const rows = await db.select<{ table_name: HistoryTable; record_id: string; last_id: number }>(
          `SELECT table_name, record_id, max(id) AS last_id FROM change_history WHERE table_name IN (${marks}) GROUP BY table_name, record_id`,
          [...records],
        );
        for (const row of rows) found.push({ table: row.table_name, recordId: row.record_id, lastId: row.last_id });
      }
      if (tables.length > 0) {
        const marks = tables.map((_, index) => `$${index + 1}`).join(', ');
        const rows = await db.select<{ table_name: HistoryTable; last_id: number }>(
          `SELECT table_name, max(id) AS last_id FROM change_history WHERE table_name IN (${marks}) GROUP BY table_name`,
          [...tables],
        );
        for (const row of rows) found.push({ table: row.table_name, recordId: null, lastId: row.last_id });
      }
      return found;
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
