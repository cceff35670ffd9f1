// Rows of staff and cpe_event as the bridge returns them, and their records.
import { fromStoredDate } from '../conventions/dates';
import { readJsonColumn } from '../conventions/json-column';
import { validateRecord } from '../conventions/validation';
import { staffSchema, type CpeEvent, type CpeExemption, type Staff } from '../records/staff';
import { checkCpeEvent, type CpeEventCandidate } from '../rules/staff-rules';

export const STAFF_COLUMNS =
  'id, tenant_id, email, display_name, roles_json, separation_date, created_at, updated_at, cpe_basis, gagas_from';

export interface StaffRow {
  id: string;
  tenant_id: string;
  email: string;
  display_name: string;
  roles_json: string | null;
  separation_date: string | null;
  created_at: string;
  updated_at: string;
  cpe_basis: string;
  gagas_from: string | null;
}

export const CPE_EXEMPTION_COLUMNS = 'id, staff_id, from_date, to_date, reason';

export interface CpeExemptionRow {
  id: string;
  staff_id: string;
  from_date: string;
  to_date: string;
  reason: string;
}

export function cpeExemptionFromRow(row: CpeExemptionRow): CpeExemption {
  return { id: row.id, staffId: row.staff_id, fromDate: new Date(row.from_date), toDate: new Date(row.to_date), reason: row.reason };
}

export const CPE_EVENT_COLUMNS =
  'id, tenant_id, user_id, event_date, topic, minutes, category, provider, notes, created_at, updated_at';

export interface CpeEventRow {
  id: string;
  tenant_id: string;
  user_id: string;
  event_date: string;
  topic: string;
  minutes: number;
  category: string;
  provider: string | null;
  notes: string | null;
  created_at: string;
  updated_at: string;
}

export function staffFromRow(row: StaffRow, exemptions: CpeExemption[] = []): Staff {
  const checked = validateRecord(
    staffSchema,
    {
      id: row.id,
      tenantId: row.tenant_id,
      email: row.email,
      displayName: row.display_name,
      roles: readJsonColumn<unknown>(row.roles_json, [], `staff ${row.id} roles_json`),
      createdAt: row.created_at,
      updatedAt: row.updated_at,
      cpeBasis: row.cpe_basis,
    },
    'Staff',
  );
  return {
    ...checked,
    separationDate: fromStoredDate(row.separation_date),
    gagasFrom: fromStoredDate(row.gagas_from),
    cpeExemptions: exemptions,
  };
}

export function cpeEventCandidateFromRow(row: CpeEventRow): CpeEventCandidate {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    userId: row.user_id,
    eventDate: row.event_date,
    topic: row.topic,
    minutes: row.minutes,
    category: row.category,
    provider: row.provider,
    notes: row.notes,
    createdAt: row.created_at,
    updatedAt: row.updated_at,
  };
}

export function cpeEventFromRow(row: CpeEventRow): CpeEvent {
  return checkCpeEvent(cpeEventCandidateFromRow(row));
}
