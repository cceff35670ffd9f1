// The change history: what the database's triggers record of every insert,
// update and delete on a record table, read back newest first.
/** The record tables, each with the id of the page that owns its records. */
export const historyTables = {
  staff: 'staff',
  cpe_event: 'staff',
  cpe_exemption: 'staff',
  engagement: 'engagements',
  engagement_staff: 'independence',
  independence_affirmation: 'independence',
  independence_assessment: 'independence',
  finding: 'findings',
  quality_objective: 'quality',
  quality_risk: 'quality',
  quality_response: 'quality',
  qm_policy: 'policies',
  quality_plan_item: 'plan',
  committee_member: 'committee',
  committee_communication: 'committee',
  peer_review: 'monitoring',
  qc_inspection: 'monitoring',
  quality_evaluation: 'evaluation',
  quality_deficiency: 'evaluation',
  // An attachment belongs to the page of the record it is attached to (see pageOfEntry).
  attachment: null,
} as const;

export type HistoryTable = keyof typeof historyTables;
export type HistoryPage = Exclude<(typeof historyTables)[HistoryTable], null>;

/** The pages whose records have a history, in navigation order. */
export const historyPages: readonly HistoryPage[] = [
  'engagements',
  'independence',
  'findings',
  'quality',
  'policies',
  'plan',
  'committee',
  'staff',
  'monitoring',
  'evaluation',
];

export function tablesOfPage(page: HistoryPage): HistoryTable[] {
  return (Object.keys(historyTables) as HistoryTable[]).filter((table) => historyTables[table] === page);
}

/** The table of the record an attachment's entry is about, as its history recorded it. */
export function attachedTableOf(entry: Pick<HistoryEntry, 'changes'>): string | null {
  const change = entry.changes.record_table;
  const table = change?.new ?? change?.old;
  return typeof table === 'string' ? table : null;
}

/** The page an entry belongs to: its table's, or for an attachment, its record's. */
export function pageOfEntry(entry: Pick<HistoryEntry, 'table' | 'changes'>): HistoryPage | null {
  if (!isHistoryTable(entry.table)) return null;
  const table = entry.table === 'attachment' ? attachedTableOf(entry) : entry.table;
  if (table === null || !isHistoryTable(table)) return null;
  return historyTables[table];
}

/** A text side too large to keep: only its size in UTF-8 bytes is recorded. */
export interface LargeValue {
  large: 1;
  bytes: number;
}

export type HistoryValue = string | number | null | LargeValue;

/** One column's change; a side left out was null. */
export interface ColumnChange {
  old?: HistoryValue;
  new?: HistoryValue;
}

export type HistoryOperation = 'insert' | 'update' | 'delete';

export interface HistoryEntry {
  id: number;
  /** ISO 8601 UTC with milliseconds. */
  changedAt: string;
  table: HistoryTable | string;
  recordId: string;
  operation: HistoryOperation;
  /** Keyed by the stored column name. */
  changes: Record<string, ColumnChange>;
  /** A change to a signed evaluation or its deficiencies, other than remediation. */
  afterSigning: boolean;
  /** The record's name as it stands, or as it last stood before it was deleted; null when unknown. */
  recordLabel: string | null;
  /** For a file's entry, the record the file is (or was) attached to; null for every other entry. */
  attachedTo: AttachedRecord | null;
}

/** The record an attachment belongs to, as a list of changes names it. */
export interface AttachedRecord {
  /** Its table, as the attachment recorded it. */
  table: string;
  /** Its name as it stands, or as it last stood; null when the history never knew it. */
  label: string | null;
  /** The record has since been deleted. */
  gone: boolean;
}

export interface RecentChangesQuery {
  /** Only the records of this page; all pages when left out. */
  page?: HistoryPage;
  /** At most this many, newest first (default 200). */
  limit?: number;
}

export interface HistorySize {
  entries: number;
  /** What the recorded changes take, in bytes of text. */
  bytes: number;
}

/** Which records' latest changes to look up: each record of some tables, or whole tables at once. */
export interface LastChangesQuery {
  records?: readonly HistoryTable[];
  tables?: readonly HistoryTable[];
}

/**
 * The id of the newest change recorded of one record (deleted ones too), or of
 * a whole table when `recordId` is null. Ids only grow, so a larger one means
 * a later change.
 */
export interface LastChange {
  table: HistoryTable;
  recordId: string | null;
  lastId: number;
}

export interface HistoryOperations {
  /** One record's history, newest first. */
  listRecordHistory(table: HistoryTable, recordId: string): Promise<HistoryEntry[]>;
  /** The latest changes across the records, newest first. */
  listRecentChanges(query?: RecentChangesQuery): Promise<HistoryEntry[]>;
  getHistorySize(): Promise<HistorySize>;
  /** The newest change of every record of `records` that has one, and of every table of `tables`. */
  listLastChanges(query: LastChangesQuery): Promise<LastChange[]>;
}

export const RECENT_CHANGES_LIMIT = 200;

/** The column that names a record of each table in a list of changes. */
export const labelColumns: Readonly<Record<HistoryTable, string>> = {
  staff: 'display_name',
  cpe_event: 'topic',
  cpe_exemption: 'reason',
  engagement: 'title',
  engagement_staff: 'role',
  independence_affirmation: 'year',
  independence_assessment: 'status',
  finding: 'title',
  quality_objective: 'text',
  quality_risk: 'description',
  quality_response: 'description',
  qm_policy: 'title',
  quality_plan_item: 'activity',
  committee_member: 'name',
  committee_communication: 'subject',
  peer_review: 'reviewing_org',
  qc_inspection: 'inspector_name',
  quality_evaluation: 'period_label',
  quality_deficiency: 'description',
  attachment: 'file_name',
};

/**
 * How the record a file is attached to is named: its label, and for a finding
 * its number first, as the findings register shows it ("2026-003 Overtime approvals").
 */
export function attachedNameColumns(table: HistoryTable): readonly string[] {
  return table === 'finding' ? ['short_id', 'title'] : [labelColumns[table]];
}

/** The record an attachment's entry is about: table and id, as its history recorded them. */
export function attachedRecordOf(entry: Pick<HistoryEntry, 'table' | 'changes'>): { table: string; id: string } | null {
  if (entry.table !== 'attachment') return null;
  const table = attachedTableOf(entry);
  const change = entry.changes.record_id;
  const id = change?.new ?? change?.old;
  return table !== null && typeof id === 'string' ? { table, id } : null;
}

/** A name made of several recorded values, the empty ones left out; null when none is known. */
export function joinedName(values: readonly unknown[]): string | null {
  const parts = values.filter((value) => value !== null && value !== undefined && typeof value !== 'object' && String(value) !== '').map(String);
  return parts.length > 0 ? parts.join(' ') : null;
}

export function isHistoryTable(table: string): table is HistoryTable {
  return Object.prototype.hasOwnProperty.call(historyTables, table);
}

export function isLargeValue(value: unknown): value is LargeValue {
  return typeof value === 'object' && value !== null && (value as LargeValue).large === 1;
}

/** Reads a stored changes_json; an unreadable one reads as no changes. */
export function parseChanges(text: string): Record<string, ColumnChange> {
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) return parsed as Record<string, ColumnChange>;
  } catch {
    // fall through
  }
  console.warn('unreadable change history entry');
  return {};
}
