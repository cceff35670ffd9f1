// Rows of the engagement tables as the bridge returns them, and their records.
import { fromStoredDate } from '../conventions/dates';
import { readJsonColumn } from '../conventions/json-column';
import { validateRecord } from '../conventions/validation';
import type { EngagementCategory, EngagementStatus } from '../conventions/value-sets';
import {
  freshThreats,
  independenceAssessmentSchema,
  type Engagement,
  type EngagementStaffing,
  type IndependenceAffirmation,
  type IndependenceAssessment,
} from '../records/engagements';
import { engagementAsRead } from '../rules/engagement-rules';

export const ENGAGEMENT_COLUMNS = 'id, tenant_id, title, entity, category, status, year';

export interface EngagementRow {
  id: string;
  tenant_id: string;
  title: string;
  entity: string | null;
  category: string;
  status: string;
  year: number | null;
}

export function engagementFromRow(row: EngagementRow): Engagement {
  return engagementAsRead({
    id: row.id,
    tenantId: row.tenant_id,
    title: row.title,
    entity: row.entity,
    category: row.category as EngagementCategory,
    status: row.status as EngagementStatus,
    year: row.year,
  });
}

export const ENGAGEMENT_STAFF_COLUMNS = 'id, tenant_id, engagement_id, staff_id, role, signed_on, note';

export interface EngagementStaffRow {
  id: string;
  tenant_id: string;
  engagement_id: string;
  staff_id: string;
  role: string | null;
  signed_on: string | null;
  note: string | null;
}

export function engagementStaffingFromRow(row: EngagementStaffRow): EngagementStaffing {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    engagementId: row.engagement_id,
    staffId: row.staff_id,
    role: row.role,
    signedOn: fromStoredDate(row.signed_on),
    note: row.note,
  };
}

export const AFFIRMATION_COLUMNS = 'id, tenant_id, staff_id, year, received_on, note';

export interface AffirmationRow {
  id: string;
  tenant_id: string;
  staff_id: string;
  year: number;
  received_on: string;
  note: string | null;
}

export function affirmationFromRow(row: AffirmationRow): IndependenceAffirmation {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    staffId: row.staff_id,
    year: row.year,
    receivedOn: new Date(row.received_on),
    note: row.note,
  };
}

export const ASSESSMENT_COLUMNS =
  'id, tenant_id, audit_id, status, determination, notes, performed_by, performed_at, threats_json, created_at, updated_at';

export interface AssessmentRow {
  id: string;
  tenant_id: string;
  audit_id: string;
  status: string;
  determination: string | null;
  notes: string | null;
  performed_by: string | null;
  performed_at: string | null;
  threats_json: string | null;
  created_at: string;
  updated_at: string;
}

export function assessmentFromRow(row: AssessmentRow): IndependenceAssessment {
  return validateRecord(
    independenceAssessmentSchema,
    {
      id: row.id,
      tenantId: row.tenant_id,
      auditId: row.audit_id,
      status: row.status,
      determination: row.determination,
      notes: row.notes,
      performedBy: row.performed_by,
      // An empty text means "not yet", as NULL does.
      performedAt: row.performed_at === '' ? null : row.performed_at,
      threats: readJsonColumn<unknown>(row.threats_json, freshThreats(), `independence ${row.id} threats_json`),
      createdAt: row.created_at,
      updatedAt: row.updated_at,
    },
    'IndependenceAssessment',
  );
}
