// How a recorded change reads: "Due date changed from Mar 1, 2026 to Jun 30,
// 2026". One place for the words, used by every record's history and by the
// list of recent changes.
import { componentLabel } from '../../content';
import { shortDateText } from '../../kit/shown-date';
import { threatLabels } from '../conventions/value-sets';
import { isLargeValue, type AttachedRecord, type ColumnChange, type HistoryEntry, type HistorySize, type HistoryValue } from '../records/history';

/** What each table's records are called. */
export const recordKindNames: Readonly<Record<string, string>> = {
  staff: 'Staff member',
  cpe_event: 'CPE entry',
  engagement: 'Engagement',
  engagement_staff: 'Engagement team member',
  independence_affirmation: 'Independence affirmation',
  independence_assessment: 'Independence assessment',
  finding: 'Finding',
  quality_objective: 'Quality objective',
  quality_risk: 'Quality risk',
  quality_response: 'Risk response',
  qm_policy: 'Policy',
  quality_plan_item: 'Plan activity',
  committee_member: 'Committee member',
  committee_communication: 'Committee communication',
  peer_review: 'Peer review',
  qc_inspection: 'QC inspection',
  quality_evaluation: 'Annual evaluation',
  quality_deficiency: 'Deficiency',
  attachment: 'Attachment',
};

/** Columns whose names would read badly as words. */
const columnNames: Readonly<Record<string, string>> = {
  display_name: 'Name',
  email: 'Email',
  roles_json: 'Roles',
  separation_date: 'Separation date',
  user_id: 'Staff member',
  staff_id: 'Staff member',
  event_date: 'Date',
  minutes: 'Minutes',
  audit_id: 'Engagement',
  engagement_id: 'Engagement',
  short_id: 'Number',
  identified_at: 'Identified',
  resolved_at: 'Resolved',
  due_date: 'Due date',
  consequence: 'Effect',
  corrective: 'Recommendation',
  action_plan: 'Action plan',
  work_paper_ref: 'Work paper reference',
  threats_json: 'Threats',
  performed_by: 'Performed by',
  performed_at: 'Performed on',
  received_on: 'Received on',
  signed_on: 'Statement signed on',
  objective_id: 'Objective',
  risk_id: 'Risk',
  owner_user_id: 'Owner',
  sort_order: 'Order',
  last_reviewed_at: 'Last reviewed',
  target_date: 'Target date',
  completed_on: 'Completed on',
  term_start: 'Term start',
  term_end: 'Term end',
  comm_date: 'Date',
  comm_type: 'Type',
  reviewing_org: 'Reviewing organization',
  review_date: 'Review date',
  report_url: 'Report link',
  inspection_date: 'Inspection date',
  inspector_name: 'Inspector',
  corrective_actions: 'Corrective actions',
  closed_at: 'Closed on',
  review_areas_json: 'Review areas',
  period_label: 'Period',
  conclusion_basis: 'Basis for conclusion',
  signed_by_name: 'Signed by',
  signed_by_title: 'Signer’s title',
  signed_at: 'Signed on',
  register_snapshot_json: 'Frozen register',
  content_digest: 'Content digest',
  evaluation_id: 'Evaluation',
  root_cause: 'Root cause',
  remediated_at: 'Remediated on',
  file_name: 'File name',
  media_type: 'File type',
  record_table: 'Attached to',
  record_id: 'Record',
  sha256: 'SHA-256',
  attached_at: 'Attached',
};

/** Bookkeeping that says nothing a reader needs. */
const quietColumns = new Set(['id', 'tenant_id', 'created_at', 'updated_at']);
/** Structured or opaque values: that they changed is what matters. */
const opaqueColumns = new Set(['threats_json', 'review_areas_json', 'register_snapshot_json', 'content_digest', 'roles_json']);
/** Calendar days and time stamps, shown as the day. */
const dateColumns = /(_date|_at|_on|^term_start|^term_end)$/;

/** "due_date" → "Due date". */
export function columnLabel(column: string): string {
  const named = columnNames[column];
  if (named) return named;
  const words = column.replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}


/** "InRemediation" → "In remediation"; other text as it is. */
function keyWords(text: string): string {
  if (!/^[A-Z][a-z]+([A-Z][a-z]+)+$/.test(text)) return text;
  const words = text.replace(/([a-z])([A-Z])/g, '$1 $2').toLowerCase();
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** How a large text side reads: its size, since the text itself is not kept. */
function sizeText(bytes: number): string {
  return bytes >= 1024 * 1024 ? `${(bytes / (1024 * 1024)).toFixed(1)} MB` : `${Math.round(bytes / 1024)} KB`;
}

/** One recorded value as a reader would say it. */
export function valueText(column: string, value: HistoryValue | undefined): string {
  if (value === undefined || value === null || value === '') return 'nothing';
  if (isLargeValue(value)) return `a long text (${sizeText(value.bytes)}, not kept)`;
  if (typeof value === 'number') return column === 'minutes' ? `${value} min` : String(value);
  if (dateColumns.test(column)) {
    const date = new Date(/^\d{4}-\d\d-\d\d$/.test(value) ? `${value}T00:00:00.000Z` : value);
    if (!Number.isNaN(date.getTime())) return shortDateText(date);
  }
  if (column === 'component') return componentLabel(value);
  if (value in threatLabels) return threatLabels[value as keyof typeof threatLabels];
  return keyWords(value);
}

/** One column's change as a sentence. */
export function changeSentence(column: string, change: ColumnChange): string {
  const label = columnLabel(column);
  if (opaqueColumns.has(column)) return `${label} changed`;
  const had = change.old !== undefined && change.old !== null && change.old !== '';
  const has = change.new !== undefined && change.new !== null && change.new !== '';
  if (isLargeValue(change.old) || isLargeValue(change.new)) {
    return `${label} changed from ${valueText(column, change.old)} to ${valueText(column, change.new)}`;
  }
  if (!had && has) return `${label} set to ${valueText(column, change.new)}`;
  if (had && !has) return `${label} cleared (was ${valueText(column, change.old)})`;
  return `${label} changed from ${valueText(column, change.old)} to ${valueText(column, change.new)}`;
}

/** A kind inside a sentence: "finding", "annual evaluation"; "CPE entry" and "QC inspection" keep their capitals. */
function kindInSentence(table: string): string {
  const kind = recordKindNames[table] ?? columnLabel(table);
  return /^[A-Z][A-Z]/.test(kind) ? kind : kind.charAt(0).toLowerCase() + kind.slice(1);
}

/** "finding 2026-003 Overtime approvals"; "a finding" when its name was never known. */
function attachedRecordText(record: AttachedRecord): string {
  const kind = kindInSentence(record.table);
  const named = record.label !== null ? `${kind} ${record.label}` : `${/^[aeiou]/i.test(kind) ? 'an' : 'a'} ${kind}`;
  return record.gone ? `${named} (since deleted)` : named;
}

/** A file's entry says which record it was attached to or removed from. */
function attachmentHeadline(entry: HistoryEntry, record: AttachedRecord): string {
  const text = attachedRecordText(record);
  if (entry.operation === 'insert') return `File attached to ${text}`;
  if (entry.operation === 'delete') return `File removed from ${text}`;
  return `File attached to ${text} changed`;
}

/** The headline of an entry: what happened to the record. */
export function entryHeadline(entry: HistoryEntry): string {
  if (entry.attachedTo) return attachmentHeadline(entry, entry.attachedTo);
  const kind = recordKindNames[entry.table] ?? columnLabel(entry.table);
  if (entry.operation === 'insert') return `${kind} created`;
  if (entry.operation === 'delete') return `${kind} deleted`;
  return `${kind} changed`;
}

/** The sentences of an update, one per column a reader cares about; none for a create or delete. */
export function entrySentences(entry: HistoryEntry): string[] {
  if (entry.operation !== 'update') return [];
  const sentences = Object.entries(entry.changes)
    .filter(([column]) => !quietColumns.has(column))
    .map(([column, change]) => changeSentence(column, change));
  return sentences.length > 0 ? sentences : ['Saved again with no change to what it says'];
}

/** When it happened, in the reader's own time: "Mar 1, 2026, 2:05 PM". */
export function changedAtText(entry: HistoryEntry, locale?: string, timeZone?: string): string {
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short', timeZone }).format(new Date(entry.changedAt));
}

export const AFTER_SIGNING_TEXT = 'Changed after signing';

/** "1,204 changes recorded, about 310 KB." */
export function historySizeText(size: HistorySize, locale?: string): string {
  const count = size.entries.toLocaleString(locale);
  if (size.entries === 0) return 'No changes recorded yet.';
  const kilobytes = size.bytes / 1024;
  const amount =
    kilobytes >= 1024
      ? `${(kilobytes / 1024).toLocaleString(locale, { maximumFractionDigits: 1 })} MB`
      : `${Math.max(1, Math.round(kilobytes)).toLocaleString(locale)} KB`;
  return `${count} ${size.entries === 1 ? 'change' : 'changes'} recorded, about ${amount}.`;
}
