// Findings: numbering from finding_seq and the existing short ids, taken in
// the same transaction as the insert, the framework fixed from the engagement
// at creation, the resolution date that follows the status, and the overdue
// flag worked out on every read.
import { nowStamp } from '../conventions/dates';
import { newId, idPrefixes } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import type { FindingFramework } from '../conventions/value-sets';
import { frameworkForCategory } from '../records/engagements';
import {
  checkFindingWrite,
  effectiveFindingPatch,
  findingCountSchema,
  findingSummaryAsRead,
  findingSummarySchema,
  type FindingCount,
  type FindingSummary,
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
import { engagementYear } from '../rules/engagement-rules';
import type { Database, Param } from './database';
import { columnsOf, patchStatement, type PatchColumn } from './patch-update';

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

interface FindingSummaryRow {
  id: string;
  audit_id: string | null;
  short_id: string;
  title: string;
  severity: string;
  status: string;
  due_date: string | null;
}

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

  // The number is taken and the finding stored in one transaction on the
  // database, under its write lock: a refused insert rolls back and uses no
  // number, and no other connection or process can take the same one between
  // the read and the write. The next number is the larger of finding_seq and
  // the highest short id number, plus one; SQLite's integer cast takes the
  // leading digits ("007" is 7, no digits is 0).
  const nextShortId =
    `(SELECT 'F-' || printf('%03d', MAX(COALESCE(MAX(CAST(SUBSTR(short_id, 3) AS INTEGER)), 0), ` +
    `COALESCE((SELECT CAST(value AS INTEGER) FROM app_setting WHERE key = $${FINDING_COLUMNS.length + 1}), 0)) + 1) FROM finding)`;
  const insertValues = FINDING_COLUMNS.map((column, index) => (column === 'short_id' ? nextShortId : `$${index + 1}`));
  const insertFinding = `INSERT INTO finding (${FINDING_COLS}) VALUES (${insertValues.join(', ')})`;
  const rememberNumber =
    'INSERT INTO app_setting (key, value) SELECT $1, CAST(CAST(SUBSTR(short_id, 3) AS INTEGER) AS TEXT) ' +
    'FROM finding WHERE id = $2 ON CONFLICT(key) DO UPDATE SET value = excluded.value';

  const createFinding = async (input: FindingInput): Promise<Finding> => {
    const framework = await frameworkFor(input.engagementId ?? null);
    // The number shown in the record is the database's; this one only lets the rest be checked first.
    const fields = newFindingFields(input, { id: newId(idPrefixes.finding), number: 0, framework, now: nowStamp() });
    checkFindingWrite(fields);
    await db.transaction([
      { query: insertFinding, params: [...FINDING_FIELDS.map((field) => fields[field] as Param), FINDING_SEQ_KEY] },
      { query: rememberNumber, params: [FINDING_SEQ_KEY, fields.id], expectChanges: 1 },
    ]);
    const created = await findById(fields.id);
    if (!created) throw new Error(`finding ${fields.id} not found after insert`);
    return created;
  };

  // The stored finding with the exact text of its updated_at, which a checked write is made over.
  const readForUpdate = async (id: string): Promise<{ stored: Finding; stamp: string } | undefined> => {
    const [row] = await db.select<FindingRow>(`SELECT ${FINDING_COLS} FROM finding WHERE id = $1`, [id]);
    return row ? { stored: findingFromRow(row), stamp: String(row.updated_at) } : undefined;
  };

  // A few tries: each rereads and checks again when another writer changed the finding in between.
  const UPDATE_TRIES = 5;

  return {
    listFindings,

    createFinding,

    async updateFinding(id: string, patch: FindingPatch): Promise<Finding> {
      // The checks hold for what is written: the write is made only over the version they were made on.
      for (let attempt = 0; attempt < UPDATE_TRIES; attempt += 1) {
        const read = await readForUpdate(id);
        if (!read) throw new Error(`finding ${id} not found`);
        // Only the listed fields are written; auditId, shortId, framework and the rest stay.
        const effective = effectiveFindingPatch(read.stored, patch);
        checkFindingWrite(patchedFindingFields(read.stored, effective, nowStamp()));
        const statement = patchStatement('finding', id, effective, findingPatchColumns, {
          stampUpdatedAt: true,
          unchangedSince: read.stamp,
        });
        const written = statement === null ? 0 : (await db.execute(statement.query, statement.params)).rowsAffected;
        const now = await readForUpdate(id);
        if (!now) throw new Error(`finding ${id} not found`);
        // Written, or nothing to write (the same version is still there): done.
        if (written === 1 || now.stamp === read.stamp) return now.stored;
      }
      throw new Error(`finding ${id} kept changing while it was saved; nothing was written`);
    },

    async deleteFinding(id: string): Promise<void> {
      // Its number stays used: finding_seq still remembers it.
      await db.execute('DELETE FROM finding WHERE id = $1', [id]);
    },

    async listFindingSummaries(): Promise<FindingSummary[]> {
      const rows = await db.select<FindingSummaryRow>(
        'SELECT id, audit_id, short_id, title, severity, status, due_date FROM finding ORDER BY short_id',
      );
      return rows.map((row) =>
        findingSummaryAsRead(
          validateRecord(
            findingSummarySchema,
            {
              id: row.id,
              auditId: row.audit_id,
              shortId: row.short_id,
              title: row.title,
              severity: row.severity,
              status: row.status,
              dueDate: row.due_date,
            },
            `finding ${String(row.id)}`,
          ),
        ),
      );
    },

    async countFindings(year: number): Promise<FindingCount[]> {
      // The year a stored engagement without one reads as comes from the same rule as the engagement's own read.
      const rows = await db.select<{ status: string; due_date: string | null; count: number }>(
        'SELECT status, due_date, COUNT(*) AS count FROM finding ' +
          'WHERE audit_id IN (SELECT id FROM engagement WHERE COALESCE(year, $2) = $1) ' +
          'GROUP BY status, due_date ORDER BY status, due_date',
        [year, engagementYear(null)],
      );
      return rows.map((row) => {
        const fields = validateRecord(
          findingCountSchema,
          { status: row.status, dueDate: row.due_date, count: row.count },
          `finding counts of status ${String(row.status)}`,
        );
        return { status: fields.status, dueDate: fields.dueDate, isOverdue: isFindingOverdue(fields), count: fields.count };
      });
    },
  };
}
