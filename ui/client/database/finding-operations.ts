// Findings: numbering from finding_seq and the existing short ids, the
// framework fixed from the engagement at creation, the resolution date that
// follows the status, and the overdue flag worked out on every read.
import { nowStamp } from '../conventions/dates';
import { newId, idPrefixes } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import type { FindingFramework } from '../conventions/value-sets';
import { frameworkForCategory } from '../records/engagements';
import {
  checkFindingWrite,
  effectiveFindingPatch,
  findingPatchFields,
  findingRecordSchema,
  isFindingOverdue,
  newFindingFields,
  patchedFindingFields,
  type EffectiveFindingPatch,
  type Finding,
  type FindingInput,
  type FindingOperations,
  type FindingPatch,
  type StoredFindingFields,
} from '../records/findings';
import { FINDING_SEQ_KEY } from '../records/settings';
import type { Database, Param } from './database';
import { applyPatch, columnsOf, type PatchColumn } from './patch-update';

const FINDING_COLUMNS = [
  'id',
  'tenant_id',
  'audit_id',
  'short_id',
  'title',
  'severity',
  'status',
  'category',
  'owner',
  'assignee',
  'identified_at',
  'due_date',
  'resolved_at',
  'framework',
  'condition',
  'criteria',
  'cause',
  'consequence',
  'corrective',
  'action_plan',
  'work_paper_ref',
  'created_at',
  'updated_at',
] as const;
const FINDING_COLS = FINDING_COLUMNS.join(', ');
// The record field of each column, in the same order.
const FINDING_FIELDS = FINDING_COLUMNS.map((column) =>
  column.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase()),
) as (keyof StoredFindingFields)[];

type FindingRow = Record<(typeof FINDING_COLUMNS)[number], unknown>;

// Column of each patchable field, in the fixed write order.
const findingPatchColumns: readonly PatchColumn<EffectiveFindingPatch>[] = columnsOf(findingPatchFields);

function findingFromRow(row: FindingRow): Finding {
  const fields = validateRecord(
    findingRecordSchema,
    {
      id: row.id,
      tenantId: row.tenant_id,
      auditId: row.audit_id,
      shortId: row.short_id,
      title: row.title,
      severity: row.severity,
      status: row.status,
      category: row.category,
      owner: row.owner,
      assignee: row.assignee,
      identifiedAt: row.identified_at,
      dueDate: row.due_date,
      resolvedAt: row.resolved_at,
      framework: row.framework,
      condition: row.condition,
      criteria: row.criteria,
      cause: row.cause,
      consequence: row.consequence,
      corrective: row.corrective,
      actionPlan: row.action_plan,
      workPaperRef: row.work_paper_ref,
      createdAt: row.created_at,
      updatedAt: row.updated_at,
    },
    `finding ${String(row.id)}`,
  );
  const { createdAt, updatedAt, ...rest } = fields;
  return { ...rest, autoFlagged: false, isOverdue: isFindingOverdue(fields), createdAt, updatedAt };
}

// Numbering takes several statements and no transaction; creations through
// one database run one at a time, so two started together never share a number.
const creationQueues = new WeakMap<Database, Promise<unknown>>();

function oneAtATime<T>(db: Database, work: () => Promise<T>): Promise<T> {
  const previous = creationQueues.get(db) ?? Promise.resolve();
  const next = previous.then(work, work);
  creationQueues.set(
    db,
    next.catch(() => undefined),
  );
  return next;
}

export function findingOperations(db: Database): FindingOperations {
  const selectFindings = async (where: string, params: readonly string[]): Promise<Finding[]> => {
    const rows = await db.select<FindingRow>(`SELECT ${FINDING_COLS} FROM finding${where} ORDER BY short_id`, params);
    return rows.map(findingFromRow);
  };

  const listFindings = (engagementId?: string): Promise<Finding[]> =>
    engagementId === undefined || engagementId === null
      ? selectFindings('', [])
      : selectFindings(' WHERE audit_id = $1', [engagementId]);

  const findById = async (id: string): Promise<Finding | undefined> => (await selectFindings(' WHERE id = $1', [id]))[0];

  const frameworkFor = async (engagementId: string | null): Promise<FindingFramework> => {
    if (engagementId === null) return 'IIA';
    const [engagement] = await db.select<{ category: string }>('SELECT category FROM engagement WHERE id = $1', [
      engagementId,
    ]);
    return engagement ? frameworkForCategory(engagement.category) : 'IIA';
  };

  /** The larger of finding_seq and the highest short id number, plus one. */
  const nextFindingNumber = async (): Promise<number> => {
    // SQLite's integer cast takes the leading digits: "007" is 7, no digits is 0.
    const [highest] = await db.select<{ highest: number | null }>(
      'SELECT MAX(CAST(SUBSTR(short_id, 3) AS INTEGER)) AS highest FROM finding',
    );
    const [sequence] = await db.select<{ seq: number | null }>(
      'SELECT CAST(value AS INTEGER) AS seq FROM app_setting WHERE key = $1',
      [FINDING_SEQ_KEY],
    );
    return Math.max(highest?.highest ?? 0, sequence?.seq ?? 0) + 1;
  };

  const createFinding = async (input: FindingInput): Promise<Finding> => {
    const framework = await frameworkFor(input.engagementId ?? null);
    const number = await nextFindingNumber();
    const fields = newFindingFields(input, { id: newId(idPrefixes.finding), number, framework, now: nowStamp() });
    // Checked before finding_seq moves, so a refused finding uses up no number.
    checkFindingWrite(fields);
    await db.execute(
      'INSERT INTO app_setting (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value',
      [FINDING_SEQ_KEY, String(number)],
    );
    await db.execute(
      `INSERT INTO finding (${FINDING_COLS}) VALUES (${FINDING_COLUMNS.map((_, index) => `$${index + 1}`).join(', ')})`,
      FINDING_FIELDS.map((field) => fields[field] as Param),
    );
    const created = (await listFindings()).find((finding) => finding.id === fields.id);
    if (!created) throw new Error(`finding ${fields.id} not found after insert`);
    return created;
  };

  return {
    listFindings,

    createFinding(input: FindingInput): Promise<Finding> {
      return oneAtATime(db, () => createFinding(input));
    },

    async updateFinding(id: string, patch: FindingPatch): Promise<Finding> {
      const stored = await findById(id);
      if (!stored) throw new Error(`finding ${id} not found`);
      // Only the listed fields are written; auditId, shortId, framework and the rest stay.
      const effective = effectiveFindingPatch(stored, patch);
      checkFindingWrite(patchedFindingFields(stored, effective, nowStamp()));
      await applyPatch(db, 'finding', id, effective, findingPatchColumns, { stampUpdatedAt: true });
      const updated = await findById(id);
      if (!updated) throw new Error(`finding ${id} not found`);
      return updated;
    },

    async deleteFinding(id: string): Promise<void> {
      // Its number stays used: finding_seq still remembers it.
      await db.execute('DELETE FROM finding WHERE id = $1', [id]);
    },
  };
}
