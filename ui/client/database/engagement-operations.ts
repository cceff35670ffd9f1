// Engagements, engagement teams, annual affirmations and independence
// assessments over the database.
import { nowStamp, todayDate } from '../conventions/dates';
import { TENANT_ID, idPrefixes, newId } from '../conventions/ids';
import { translateUnique } from '../conventions/unique';
import { validateRecord } from '../conventions/validation';
import { threatKeys, type ThreatKey } from '../conventions/value-sets';
import {
  freshThreats,
  type Engagement,
  type EngagementInput,
  type EngagementOperations,
  type EngagementPatch,
  type EngagementStaffing,
  type EngagementStaffingInput,
  type EngagementStaffingPatch,
  type IndependenceAffirmation,
  type IndependenceAffirmationInput,
  type IndependenceAssessment,
  type IndependencePatch,
  type ThreatEntryInput,
  type Threats,
} from '../records/engagements';
import type { Database } from './database';
import {
  AFFIRMATION_COLUMNS,
  ASSESSMENT_COLUMNS,
  ENGAGEMENT_COLUMNS,
  ENGAGEMENT_STAFF_COLUMNS,
  affirmationFromRow,
  assessmentFromRow,
  engagementFromRow,
  engagementStaffingFromRow,
  type AffirmationRow,
  type AssessmentRow,
  type EngagementRow,
  type EngagementStaffRow,
} from './engagement-rows';
import { applyPatch, type PatchColumn } from './patch-update';
import {
  ALREADY_ASSIGNED,
  ENGAGEMENT_HAS_FINDINGS,
  ENGAGEMENT_HAS_INSPECTIONS,
  affirmationAlreadyRecorded,
  assessmentWriteSchema,
  engagementYear,
  threatChangeSchema,
} from '../rules/engagement-rules';

const ENGAGEMENT_PATCH_COLUMNS: readonly PatchColumn<EngagementPatch>[] = [
  { field: 'title', column: 'title' },
  { field: 'entity', column: 'entity' },
  { field: 'category', column: 'category' },
  { field: 'status', column: 'status' },
  { field: 'year', column: 'year' },
];

const STAFFING_PATCH_COLUMNS: readonly PatchColumn<EngagementStaffingPatch>[] = [
  { field: 'role', column: 'role' },
  { field: 'signedOn', column: 'signed_on' },
  { field: 'note', column: 'note' },
];

/** The stored text of a threats object: compact JSON, keys and entry fields in their fixed order. */
export function threatsJson(threats: Threats): string {
  const ordered = Object.fromEntries(
    threatKeys.map((key) => [key, { isPresent: threats[key].isPresent, safeguards: threats[key].safeguards }]),
  );
  return JSON.stringify(ordered);
}

export function engagementOperations(db: Database): EngagementOperations {
  const listEngagements = async (year?: number): Promise<Engagement[]> => {
    const rows =
      year === undefined || year === null
        ? await db.select<EngagementRow>(`SELECT ${ENGAGEMENT_COLUMNS} FROM engagement ORDER BY title ASC`)
        : // A stored engagement without a year is in the year its read gives it, by the same rule function.
          await db.select<EngagementRow>(
            `SELECT ${ENGAGEMENT_COLUMNS} FROM engagement WHERE COALESCE(year, $2) = $1 ORDER BY title ASC`,
            [year, engagementYear(null)],
          );
    return rows.map(engagementFromRow);
  };

  const count = async (table: 'finding' | 'qc_inspection', engagementId: string): Promise<number> => {
    const [row] = await db.select<{ count: number }>(`SELECT COUNT(*) AS count FROM ${table} WHERE audit_id = $1`, [
      engagementId,
    ]);
    return row?.count ?? 0;
  };

  const readAssessment = async (id: string): Promise<{ row: AssessmentRow; assessment: IndependenceAssessment }> => {
    const [row] = await db.select<AssessmentRow>(`SELECT ${ASSESSMENT_COLUMNS} FROM independence_assessment WHERE id = $1`, [
      id,
    ]);
    if (!row) throw new Error(`independence assessment ${id} not found`);
    return { row, assessment: assessmentFromRow(row) };
  };

  const getAssessment = async (id: string): Promise<IndependenceAssessment> => (await readAssessment(id)).assessment;

  return {
    async listIndependenceAffirmations(year?: number): Promise<IndependenceAffirmation[]> {
      const rows =
        year === undefined || year === null
          ? await db.select<AffirmationRow>(
              `SELECT ${AFFIRMATION_COLUMNS} FROM independence_affirmation ORDER BY year DESC, received_on ASC`,
            )
          : await db.select<AffirmationRow>(
              `SELECT ${AFFIRMATION_COLUMNS} FROM independence_affirmation WHERE year = $1 ORDER BY received_on ASC`,
              [year],
            );
      return rows.map(affirmationFromRow);
    },

    async recordIndependenceAffirmation(input: IndependenceAffirmationInput): Promise<IndependenceAffirmation> {
      const id = newId(idPrefixes.independenceAffirmation);
      const note = input.note ?? null;
      await translateUnique(
        () =>
          db.execute(
            'INSERT INTO independence_affirmation (id, tenant_id, staff_id, year, received_on, note, created_at) ' +
              'VALUES ($1, $2, $3, $4, $5, $6, $7)',
            [id, TENANT_ID, input.staffId, input.year, input.receivedOn, note, nowStamp()],
          ),
        affirmationAlreadyRecorded(input.year),
      );
      return {
        id,
        tenantId: TENANT_ID,
        staffId: input.staffId,
        year: input.year,
        receivedOn: new Date(input.receivedOn.getTime()),
        note,
      };
    },

    async deleteIndependenceAffirmation(id: string): Promise<void> {
      await db.execute('DELETE FROM independence_affirmation WHERE id = $1', [id]);
    },

    async listEngagementStaff(engagementId?: string): Promise<EngagementStaffing[]> {
      const rows =
        engagementId === undefined || engagementId === null
          ? await db.select<EngagementStaffRow>(
              `SELECT ${ENGAGEMENT_STAFF_COLUMNS} FROM engagement_staff ORDER BY created_at ASC`,
            )
          : await db.select<EngagementStaffRow>(
              `SELECT ${ENGAGEMENT_STAFF_COLUMNS} FROM engagement_staff WHERE engagement_id = $1 ORDER BY created_at ASC`,
              [engagementId],
            );
      return rows.map(engagementStaffingFromRow);
    },

    async assignEngagementStaff(input: EngagementStaffingInput): Promise<EngagementStaffing> {
      const id = newId(idPrefixes.engagementStaff);
      const role = input.role ?? null;
      await translateUnique(
        () =>
          db.execute(
            'INSERT INTO engagement_staff (id, tenant_id, engagement_id, staff_id, role, signed_on, note, created_at) ' +
              'VALUES ($1, $2, $3, $4, $5, $6, $7, $8)',
            [id, TENANT_ID, input.engagementId, input.staffId, role, null, null, nowStamp()],
          ),
        ALREADY_ASSIGNED,
      );
      return {
        id,
        tenantId: TENANT_ID,
        engagementId: input.engagementId,
        staffId: input.staffId,
        role,
        signedOn: null,
        note: null,
      };
    },

    async updateEngagementStaff(id: string, patch: EngagementStaffingPatch): Promise<EngagementStaffing> {
      await applyPatch(db, 'engagement_staff', id, patch, STAFFING_PATCH_COLUMNS, { stampUpdatedAt: false });
      const [row] = await db.select<EngagementStaffRow>(
        `SELECT ${ENGAGEMENT_STAFF_COLUMNS} FROM engagement_staff WHERE id = $1`,
        [id],
      );
      if (!row) throw new Error(`engagement staffing ${id} not found`);
      return engagementStaffingFromRow(row);
    },

    async removeEngagementStaff(id: string): Promise<void> {
      await db.execute('DELETE FROM engagement_staff WHERE id = $1', [id]);
    },

    listEngagements,

    async createEngagement(input: EngagementInput): Promise<Engagement> {
      const id = newId(idPrefixes.engagement);
      const entity = input.entity ?? null;
      const status = input.status ?? 'Planned';
      await db.execute(
        `INSERT INTO engagement (${ENGAGEMENT_COLUMNS}) VALUES ($1, $2, $3, $4, $5, $6, $7)`,
        [id, TENANT_ID, input.title, entity, input.category, status, input.year],
      );
      return engagementFromRow({
        id,
        tenant_id: TENANT_ID,
        title: input.title,
        entity,
        category: input.category,
        status,
        year: input.year ?? null,
      });
    },

    async updateEngagement(id: string, patch: EngagementPatch): Promise<Engagement> {
      await applyPatch(db, 'engagement', id, patch, ENGAGEMENT_PATCH_COLUMNS, { stampUpdatedAt: false });
      const updated = (await listEngagements()).find((engagement) => engagement.id === id);
      if (!updated) throw new Error(`engagement ${id} not found`);
      return updated;
    },

    async deleteEngagement(id: string): Promise<void> {
      // The test and the delete are one statement, so a finding or inspection added meanwhile keeps it.
      const { rowsAffected } = await db.execute(
        'DELETE FROM engagement WHERE id = $1 AND NOT EXISTS (SELECT 1 FROM finding WHERE audit_id = $1) ' +
          'AND NOT EXISTS (SELECT 1 FROM qc_inspection WHERE audit_id = $1)',
        [id],
      );
      if (rowsAffected === 1) return;
      if ((await count('finding', id)) > 0) throw new Error(ENGAGEMENT_HAS_FINDINGS);
      if ((await count('qc_inspection', id)) > 0) throw new Error(ENGAGEMENT_HAS_INSPECTIONS);
    },

    async listIndependence(engagementId?: string): Promise<IndependenceAssessment[]> {
      const rows =
        engagementId === undefined || engagementId === null
          ? await db.select<AssessmentRow>(`SELECT ${ASSESSMENT_COLUMNS} FROM independence_assessment ORDER BY created_at ASC`)
          : await db.select<AssessmentRow>(
              `SELECT ${ASSESSMENT_COLUMNS} FROM independence_assessment WHERE audit_id = $1 ORDER BY created_at ASC`,
              [engagementId],
            );
      return rows.map(assessmentFromRow);
    },

    async createIndependenceAssessment(engagementId: string): Promise<IndependenceAssessment> {
      const id = newId(idPrefixes.independenceAssessment);
      const now = nowStamp();
      await db.execute(
        `INSERT INTO independence_assessment (${ASSESSMENT_COLUMNS}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)`,
        [id, TENANT_ID, engagementId, 'Draft', null, null, null, null, threatsJson(freshThreats()), now, now],
      );
      return getAssessment(id);
    },

    async updateIndependence(id: string, patch: IndependencePatch): Promise<IndependenceAssessment> {
      const { row, assessment: stored } = await readAssessment(id);
      const next = validateRecord(
        assessmentWriteSchema,
        {
          status: patch.status ?? stored.status,
          determination: patch.determination !== undefined ? patch.determination : stored.determination,
          notes: patch.notes !== undefined ? patch.notes : stored.notes,
        },
        'IndependenceAssessment',
      );
      // Stamped on the first completion only; reopening and completing again keeps the first day.
      const performedAt =
        next.status === 'Completed' && stored.performedAt === null ? todayDate().toISOString() : row.performed_at;
      await db.execute(
        'UPDATE independence_assessment SET status = $1, determination = $2, notes = $3, performed_at = $4, ' +
          'updated_at = $5 WHERE id = $6',
        [next.status, next.determination, next.notes, performedAt, nowStamp(), id],
      );
      return getAssessment(id);
    },

    async updateIndependenceThreat(id: string, key: ThreatKey, entry: ThreatEntryInput): Promise<IndependenceAssessment> {
      const { assessment: stored } = await readAssessment(id);
      const change = validateRecord(
        threatChangeSchema,
        { key, entry: { isPresent: entry.isPresent, safeguards: entry.safeguards ?? null } },
        'ThreatEntry',
      );
      const threats: Threats = { ...stored.threats, [change.key]: change.entry };
      // Any change to the threats of a completed assessment reopens it.
      const status = stored.status === 'Completed' ? 'Reassessed' : stored.status;
      await db.execute(
        'UPDATE independence_assessment SET threats_json = $1, status = $2, updated_at = $3 WHERE id = $4',
        [threatsJson(threats), status, nowStamp(), id],
      );
      return getAssessment(id);
    },
  };
}
