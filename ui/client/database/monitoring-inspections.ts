// Internal QC inspections of engagements, each with its review-area checklist.
import { storedValue, todayDate, toStoredDate } from '../conventions/dates';
import { readJsonColumn } from '../conventions/json-column';
import { validateRecord } from '../conventions/validation';
import {
  qcInspectionSchema,
  type MonitoringOperations,
  type QcInspection,
  type QcInspectionInput,
  type QcInspectionPatch,
} from '../records/monitoring';
import type { Database, Param } from './database';
import { INSPECTION_KIND, inspectionCheckedFields, newInspectionCandidate } from '../rules/monitoring-rules';
import { applyPatch, type PatchColumn } from './patch-update';

interface InspectionRow {
  id: string;
  tenant_id: string;
  audit_id: string;
  inspection_date: string;
  inspector_name: string;
  scope: string | null;
  findings: string | null;
  corrective_actions: string | null;
  review_areas_json: string | null;
  status: string;
  closed_at: string | null;
  created_at: string;
  updated_at: string;
}

const INSPECTION_COLS =
  'id, tenant_id, audit_id, inspection_date, inspector_name, scope, findings, corrective_actions, review_areas_json, status, closed_at, created_at, updated_at';


/** What an update writes, in stored form; closed_at is derived from the status. */
interface StoredInspectionPatch {
  inspectionDate?: Param;
  inspectorName?: Param;
  scope?: Param;
  findings?: Param;
  correctiveActions?: Param;
  reviewAreasJson?: Param;
  status?: Param;
  closedAt?: Param;
}

const patchColumns: readonly PatchColumn<StoredInspectionPatch>[] = [
  { field: 'inspectionDate', column: 'inspection_date' },
  { field: 'inspectorName', column: 'inspector_name' },
  { field: 'scope', column: 'scope' },
  { field: 'findings', column: 'findings' },
  { field: 'correctiveActions', column: 'corrective_actions' },
  { field: 'reviewAreasJson', column: 'review_areas_json' },
  { field: 'status', column: 'status' },
  { field: 'closedAt', column: 'closed_at' },
];

function inspectionFromRow(row: InspectionRow): QcInspection {
  return validateRecord(
    qcInspectionSchema,
    {
      id: row.id,
      tenantId: row.tenant_id,
      auditId: row.audit_id,
      inspectionDate: row.inspection_date,
      inspectorName: row.inspector_name,
      scope: row.scope,
      findings: row.findings,
      correctiveActions: row.corrective_actions,
      reviewAreas: readJsonColumn<unknown>(row.review_areas_json, [], `qc_inspection ${row.id} review_areas_json`),
      status: row.status,
      closedAt: row.closed_at,
      createdAt: row.created_at,
      updatedAt: row.updated_at,
    },
    INSPECTION_KIND,
  );
}

export function inspectionOperations(
  db: Database,
): Pick<MonitoringOperations, 'listInspections' | 'createInspection' | 'updateInspection' | 'deleteInspection'> {
  const readBack = async (id: string): Promise<QcInspection> => {
    const [row] = await db.select<InspectionRow>(`SELECT ${INSPECTION_COLS} FROM qc_inspection WHERE id = $1`, [id]);
    if (!row) throw new Error(`inspection ${id} not found`);
    return inspectionFromRow(row);
  };

  return {
    async listInspections() {
      const rows = await db.select<InspectionRow>(
        `SELECT ${INSPECTION_COLS} FROM qc_inspection ORDER BY inspection_date DESC`,
      );
      return rows.map(inspectionFromRow);
    },

    async createInspection(input: QcInspectionInput) {
      const candidate = newInspectionCandidate(input);
      // Checked before writing: a breach (a review-area note that is too long,
      // a blank inspector) must not leave a row that fails every later read.
      const checked = validateRecord(qcInspectionSchema, candidate, INSPECTION_KIND);
      await db.execute(
        `INSERT INTO qc_inspection (${INSPECTION_COLS}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)`,
        [
          candidate.id,
          candidate.tenantId,
          candidate.auditId,
          candidate.inspectionDate,
          candidate.inspectorName,
          candidate.scope,
          candidate.findings,
          candidate.correctiveActions,
          JSON.stringify(checked.reviewAreas),
          candidate.status,
          candidate.closedAt,
          candidate.createdAt,
          candidate.updatedAt,
        ] as Param[],
      );
      return readBack(candidate.id);
    },

    async updateInspection(id: string, patch: QcInspectionPatch) {
      const present: Record<string, unknown> = {};
      for (const field of inspectionCheckedFields) {
        const value = patch[field];
        if (value !== undefined) present[field] = field === 'inspectionDate' ? storedValue(value) : value;
      }
      const checked = validateRecord(qcInspectionSchema.partial(), present, INSPECTION_KIND);

      const stored: StoredInspectionPatch = {};
      if ('inspectionDate' in present) stored.inspectionDate = present.inspectionDate as Param;
      if ('inspectorName' in present) stored.inspectorName = present.inspectorName as Param;
      if ('scope' in present) stored.scope = present.scope as Param;
      if ('findings' in present) stored.findings = present.findings as Param;
      if ('correctiveActions' in present) stored.correctiveActions = present.correctiveActions as Param;
      if (checked.reviewAreas !== undefined) stored.reviewAreasJson = JSON.stringify(checked.reviewAreas);
      if (checked.status !== undefined) {
        stored.status = checked.status;
        // Every close stamps the day it happened, even a close of a closed inspection.
        stored.closedAt = checked.status === 'Closed' ? toStoredDate(todayDate()) : null;
      }
      await applyPatch(db, 'qc_inspection', id, stored, patchColumns, { stampUpdatedAt: true });
      return readBack(id);
    },

    async deleteInspection(id: string) {
      await db.execute('DELETE FROM qc_inspection WHERE id = $1', [id]);
    },
  };
}
