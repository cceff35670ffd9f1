// The browser preview's change history: kept in memory, written after every
// write operation by comparing the records before and after it, in the same
// form the database's triggers use (stored column names and stored values).
import {
  RECENT_CHANGES_LIMIT,
  attachedNameColumns,
  attachedRecordOf,
  attachedTableOf,
  isHistoryTable,
  joinedName,
  labelColumns,
  type AttachedRecord,
  tablesOfPage,
  type ColumnChange,
  type HistoryEntry,
  type HistoryOperations,
  type HistorySize,
  type HistoryTable,
  type HistoryValue,
  type LastChange,
  type LastChangesQuery,
  type RecentChangesQuery,
} from '../records/history';
import { copy, type PreviewStore } from './preview-store';

/** Which list of the store holds each table's records. */
export const storeLists = {
  staff: 'staff',
  cpe_event: 'cpeEvents',
  cpe_exemption: 'cpeExemptions',
  engagement: 'engagements',
  engagement_staff: 'engagementStaff',
  independence_affirmation: 'affirmations',
  independence_assessment: 'assessments',
  finding: 'findings',
  quality_objective: 'objectives',
  quality_risk: 'risks',
  quality_response: 'responses',
  qm_policy: 'policies',
  quality_plan_item: 'planItems',
  committee_member: 'committeeMembers',
  committee_communication: 'committeeComms',
  peer_review: 'peerReviews',
  qc_inspection: 'inspections',
  quality_evaluation: 'evaluations',
  quality_deficiency: 'deficiencies',
  attachment: 'attachments',
} as const satisfies Record<HistoryTable, keyof PreviewStore>;

/** Record fields stored under another column name, or worked out on reading and never stored. */
const renamedFields: Readonly<Record<string, string>> = {
  roles: 'roles_json',
  threats: 'threats_json',
  reviewAreas: 'review_areas_json',
  registerSnapshot: 'register_snapshot_json',
};
const derivedFields = new Set(['isOverdue', 'autoFlagged']);

const LARGE_BYTES = 10 * 1024;

function columnName(field: string): string {
  return renamedFields[field] ?? field.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
}

function storedForm(value: unknown): HistoryValue {
  if (value === null || value === undefined) return null;
  let text: string | number;
  if (value instanceof Date) text = value.toISOString();
  else if (typeof value === 'number') text = value;
  else if (typeof value === 'boolean') text = value ? 1 : 0;
  else if (typeof value === 'string') text = value;
  else text = JSON.stringify(value);
  if (typeof text === 'string') {
    const bytes = new TextEncoder().encode(text).length;
    if (bytes > LARGE_BYTES) return { large: 1, bytes };
  }
  return text;
}

type Row = Map<string, HistoryValue>;

function rowOf(record: object): Row {
  const row: Row = new Map();
  for (const [field, value] of Object.entries(record)) {
    if (!derivedFields.has(field)) row.set(columnName(field), storedForm(value));
  }
  return row;
}

function sameValue(a: HistoryValue | undefined, b: HistoryValue | undefined): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

function side(value: HistoryValue | undefined): HistoryValue | undefined {
  return value === null || value === undefined ? undefined : value;
}

type Rows = Map<HistoryTable, Map<string, Row>>;

function rowsOf(store: PreviewStore): Rows {
  const rows: Rows = new Map();
  for (const table of Object.keys(storeLists) as HistoryTable[]) {
    const list = store[storeLists[table]] as ReadonlyArray<{ id: string }>;
    rows.set(table, new Map(list.map((record) => [record.id, rowOf(record)])));
  }
  return rows;
}

function isSigned(rows: Rows, evaluationId: HistoryValue | undefined): boolean {
  if (typeof evaluationId !== 'string') return false;
  return rows.get('quality_evaluation')?.get(evaluationId)?.get('status') === 'Signed';
}

const REMEDIATION_COLUMNS = new Set(['remediated_at', 'updated_at']);

function afterSigning(table: HistoryTable, before: Row | undefined, after: Row | undefined, old: Rows, now: Rows, changed: string[]): boolean {
  if (table === 'quality_evaluation') return (before ?? after)?.get('status') === 'Signed';
  if (table !== 'quality_deficiency') return false;
  const signed = isSigned(old, before?.get('evaluation_id')) || isSigned(now, after?.get('evaluation_id'));
  if (!signed) return false;
  return !before || !after || changed.some((column) => !REMEDIATION_COLUMNS.has(column));
}

export interface PreviewHistory {
  /** Runs a write and records what it changed. */
  record<T>(write: () => Promise<T>): Promise<T>;
  operations: HistoryOperations;
}

export function historyPreview(store: PreviewStore): PreviewHistory {
  const entries: HistoryEntry[] = [];
  let nextId = 1;

  const add = (table: HistoryTable, recordId: string, operation: HistoryEntry['operation'], changes: Record<string, ColumnChange>, flagged: boolean) => {
    entries.push({
      id: nextId++,
      changedAt: new Date().toISOString(),
      table,
      recordId,
      operation,
      changes,
      afterSigning: flagged,
      recordLabel: null,
      attachedTo: null,
    });
  };

  const compare = (old: Rows, now: Rows) => {
    for (const table of Object.keys(storeLists) as HistoryTable[]) {
      const before = old.get(table)!;
      const after = now.get(table)!;
      for (const [id, row] of after) {
        const previous = before.get(id);
        const changes: Record<string, ColumnChange> = {};
        const columns = new Set([...row.keys(), ...(previous?.keys() ?? [])]);
        for (const column of columns) {
          const was = previous?.get(column);
          const is = row.get(column);
          if (previous && sameValue(was, is)) continue;
          const change: ColumnChange = {};
          if (side(was) !== undefined) change.old = side(was);
          if (side(is) !== undefined) change.new = side(is);
          changes[column] = change;
        }
        const changed = Object.keys(changes);
        if (previous && changed.length === 0) continue;
        add(table, id, previous ? 'update' : 'insert', changes, afterSigning(table, previous, row, old, now, changed));
      }
      for (const [id, row] of before) {
        if (after.has(id)) continue;
        const changes: Record<string, ColumnChange> = {};
        for (const [column, value] of row) changes[column] = side(value) === undefined ? {} : { old: side(value) };
        add(table, id, 'delete', changes, afterSigning(table, row, undefined, old, now, Object.keys(changes)));
      }
    }
  };

  /** A record's name from the given columns: its live row's, else each column's last recorded value. */
  const nameOf = (now: Rows, table: HistoryTable, id: string, columns: readonly string[]): { name: string | null; live: boolean } => {
    const row = now.get(table)?.get(id);
    if (row) return { name: joinedName(columns.map((column) => row.get(column))), live: true };
    const values = columns.map((column) => {
      const last = entries.filter((other) => other.table === table && other.recordId === id && other.changes[column]).at(-1);
      return last ? (last.changes[column]!.new ?? last.changes[column]!.old) : null;
    });
    return { name: joinedName(values), live: false };
  };

  const labelled = (list: HistoryEntry[]): HistoryEntry[] => {
    const now = rowsOf(store);
    return list.map((entry) => {
      const table = entry.table as HistoryTable;
      const record = attachedRecordOf(entry);
      let attachedTo: AttachedRecord | null = null;
      if (record) {
        const known = isHistoryTable(record.table) ? nameOf(now, record.table, record.id, attachedNameColumns(record.table)) : null;
        attachedTo = { table: record.table, label: known?.name ?? null, gone: known ? !known.live : false };
      }
      return { ...copy(entry), recordLabel: nameOf(now, table, entry.recordId, [labelColumns[table]]).name, attachedTo };
    });
  };

  return {
    async record<T>(write: () => Promise<T>): Promise<T> {
      const old = rowsOf(store);
      try {
        return await write();
      } finally {
        // A write that failed part way has changed what it changed.
        compare(old, rowsOf(store));
      }
    },
    operations: {
      async listRecordHistory(table: HistoryTable, recordId: string): Promise<HistoryEntry[]> {
        if (!Object.prototype.hasOwnProperty.call(storeLists, table)) throw new Error(`no history is kept for ${String(table)}`);
        return labelled(entries.filter((entry) => entry.table === table && entry.recordId === recordId).reverse());
      },
      async listRecentChanges(query: RecentChangesQuery = {}): Promise<HistoryEntry[]> {
        const limit = Math.max(1, Math.floor(query.limit ?? RECENT_CHANGES_LIMIT));
        const tables: readonly string[] | null = query.page ? tablesOfPage(query.page) : null;
        const chosen = entries.filter(
          (entry) => !tables || tables.includes(entry.table) || (entry.table === 'attachment' && tables.includes(attachedTableOf(entry) ?? '')),
        );
        return labelled(chosen.slice(-limit).reverse());
      },
      async listLastChanges(query: LastChangesQuery): Promise<LastChange[]> {
        const records = new Set<string>(query.records ?? []);
        const tables = new Set<string>(query.tables ?? []);
        const newest = new Map<string, LastChange>();
        // Entries are kept oldest first: the last one met is the newest.
        for (const entry of entries) {
          const table = entry.table as HistoryTable;
          if (records.has(table)) newest.set(`r\u0000${table}\u0000${entry.recordId}`, { table, recordId: entry.recordId, lastId: entry.id });
          if (tables.has(table)) newest.set(`t\u0000${table}`, { table, recordId: null, lastId: entry.id });
        }
        return [...newest.values()];
      },
      async getHistorySize(): Promise<HistorySize> {
        let bytes = 0;
        for (const entry of entries) {
          bytes += new TextEncoder().encode(JSON.stringify(entry.changes) + entry.table + entry.recordId + entry.changedAt + entry.operation).length + 9;
        }
        return { entries: entries.length, bytes };
      },
    },
  };
}
