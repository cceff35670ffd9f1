// Staff register and CPE log over the database.
import { nowStamp } from '../conventions/dates';
import { TENANT_ID, idPrefixes, newId } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import {
  cpeYearFiguresSchema,
  staffSchema,
  type CpeExemption,
  type CpeExemptionInput,
  type CpeYearFigures,
  type CpeYears,
  type CpeEvent,
  type CpeEventInput,
  type CpeEventPatch,
  type Staff,
  type StaffInput,
  type StaffOperations,
  type StaffPatch,
} from '../records/staff';
import type { Database } from './database';
import { yearStartText } from '../rules/quality-register-rules';
import { applyPatch, type PatchColumn } from './patch-update';
import { checkCpeEvent, checkStaffWrite, newCpeExemption, given, minutesOf, newCpeEventCandidate, storedDateText, type CpeEventCandidate } from '../rules/staff-rules';
import {
  CPE_EVENT_COLUMNS,
  CPE_EXEMPTION_COLUMNS,
  STAFF_COLUMNS,
  cpeExemptionFromRow,
  type CpeExemptionRow,
  cpeEventCandidateFromRow,
  cpeEventFromRow,
  staffFromRow,
  type CpeEventRow,
  type StaffRow,
} from './staff-rows';

const STAFF_PATCH_COLUMNS: readonly PatchColumn<StaffPatch>[] = [
  { field: 'displayName', column: 'display_name' },
  { field: 'email', column: 'email' },
  { field: 'roles', column: 'roles_json', store: (roles) => JSON.stringify(roles) },
  { field: 'separationDate', column: 'separation_date' },
  { field: 'cpeBasis', column: 'cpe_basis' },
  { field: 'gagasFrom', column: 'gagas_from' },
];

interface CpeFiguresRow {
  user_id: string;
  year: number;
  category: string;
  minutes: number;
}

function cpeFiguresFromRow(row: CpeFiguresRow): CpeYearFigures {
  return validateRecord(
    cpeYearFiguresSchema,
    { staffId: row.user_id, year: row.year, category: row.category, minutes: row.minutes },
    `CPE figures of ${String(row.user_id)}`,
  );
}

export function staffOperations(db: Database): StaffOperations {
  const listStaff = async (): Promise<Staff[]> => {
    const [rows, exemptionRows] = await Promise.all([
      db.select<StaffRow>(`SELECT ${STAFF_COLUMNS} FROM staff ORDER BY display_name ASC`),
      db.select<CpeExemptionRow>(`SELECT ${CPE_EXEMPTION_COLUMNS} FROM cpe_exemption ORDER BY from_date, id`),
    ]);
    const exemptions = new Map<string, CpeExemption[]>();
    for (const row of exemptionRows) {
      const list = exemptions.get(row.staff_id) ?? [];
      list.push(cpeExemptionFromRow(row));
      exemptions.set(row.staff_id, list);
    }
    return rows.map((row) => staffFromRow(row, exemptions.get(row.id) ?? []));
  };

  const findStaff = async (id: string): Promise<Staff | undefined> =>
    (await listStaff()).find((staff) => staff.id === id);

  return {
    listStaff,

    async createStaff(input: StaffInput): Promise<Staff> {
      const id = newId(idPrefixes.staff);
      const now = nowStamp();
      validateRecord(
        staffSchema,
        {
          id,
          tenantId: TENANT_ID,
          email: input.email,
          displayName: input.displayName,
          roles: input.roles,
          createdAt: now,
          updatedAt: now,
          cpeBasis: input.cpeBasis ?? 'Full',
        },
        'Staff',
      );
      checkStaffWrite({ gagasFrom: input.gagasFrom });
      await db.execute(
        'INSERT INTO staff (id, tenant_id, email, display_name, roles_json, separation_date, created_at, updated_at, ' +
          'cpe_basis, gagas_from) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)',
        [
          id,
          TENANT_ID,
          input.email,
          input.displayName,
          JSON.stringify(input.roles),
          null,
          now,
          now,
          input.cpeBasis ?? 'Full',
          input.gagasFrom ? storedDateText(input.gagasFrom) : null,
        ],
      );
      const created = await findStaff(id);
      if (!created) throw new Error(`staff ${id} not found after insert`);
      return created;
    },

    async updateStaff(id: string, patch: StaffPatch): Promise<Staff> {
      checkStaffWrite({ ...patch });
      await applyPatch(db, 'staff', id, patch, STAFF_PATCH_COLUMNS, { stampUpdatedAt: true });
      const updated = await findStaff(id);
      if (!updated) throw new Error(`staff ${id} not found`);
      return updated;
    },

    async deleteStaff(id: string): Promise<void> {
      await db.execute('DELETE FROM staff WHERE id = $1', [id]);
    },

    async listCpeEvents(staffId?: string): Promise<CpeEvent[]> {
      const rows =
        staffId === undefined
          ? await db.select<CpeEventRow>(`SELECT ${CPE_EVENT_COLUMNS} FROM cpe_event ORDER BY user_id, event_date DESC`)
          : await db.select<CpeEventRow>(
              `SELECT ${CPE_EVENT_COLUMNS} FROM cpe_event WHERE user_id = $1 ORDER BY event_date DESC`,
              [staffId],
            );
      return rows.map(cpeEventFromRow);
    },

    async createCpeEvent(staffId: string, input: CpeEventInput): Promise<CpeEvent> {
      const candidate = newCpeEventCandidate(staffId, input);
      const event = checkCpeEvent(candidate);
      await db.execute(
        `INSERT INTO cpe_event (${CPE_EVENT_COLUMNS}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)`,
        [
          candidate.id,
          candidate.tenantId,
          candidate.userId,
          candidate.eventDate,
          candidate.topic,
          candidate.minutes,
          candidate.category,
          candidate.provider,
          candidate.notes,
          candidate.createdAt,
          candidate.updatedAt,
        ],
      );
      return event;
    },

    async updateCpeEvent(id: string, patch: CpeEventPatch): Promise<CpeEvent> {
      const [row] = await db.select<CpeEventRow>(`SELECT ${CPE_EVENT_COLUMNS} FROM cpe_event WHERE id = $1`, [id]);
      if (!row) throw new Error(`CPE event ${id} not found`);
      const stored = cpeEventCandidateFromRow(row);
      const merged: CpeEventCandidate = {
        ...stored,
        eventDate: given(patch.eventDate) ? storedDateText(patch.eventDate) : stored.eventDate,
        topic: given(patch.topic) ? patch.topic : stored.topic,
        category: given(patch.category) ? patch.category : stored.category,
        minutes: minutesOf(patch) ?? stored.minutes,
        provider: patch.provider !== undefined ? patch.provider : stored.provider,
        notes: patch.notes !== undefined ? patch.notes : stored.notes,
        updatedAt: nowStamp(),
      };
      const written = ['eventDate', 'topic', 'minutes', 'category', 'provider', 'notes'] as const;
      // A save that changes nothing writes nothing: updated_at stays, and no history entry is made.
      if (written.every((field) => merged[field] === stored[field])) return checkCpeEvent(stored);
      const event = checkCpeEvent(merged);
      await db.execute(
        'UPDATE cpe_event SET event_date = $1, topic = $2, minutes = $3, category = $4, provider = $5, notes = $6, ' +
          'updated_at = $7 WHERE id = $8',
        [merged.eventDate, merged.topic, merged.minutes, merged.category, merged.provider, merged.notes, merged.updatedAt, id],
      );
      return event;
    },

    async deleteCpeEvent(id: string): Promise<void> {
      await db.execute('DELETE FROM cpe_event WHERE id = $1', [id]);
    },

    async createCpeExemption(staffId: string, input: CpeExemptionInput): Promise<CpeExemption> {
      const exemption = newCpeExemption(staffId, input);
      await db.execute(
        `INSERT INTO cpe_exemption (${CPE_EXEMPTION_COLUMNS}, tenant_id, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)`,
        [
          exemption.id,
          staffId,
          storedDateText(exemption.fromDate),
          storedDateText(exemption.toDate),
          exemption.reason,
          TENANT_ID,
          nowStamp(),
        ],
      );
      return exemption;
    },

    async deleteCpeExemption(id: string): Promise<void> {
      await db.execute('DELETE FROM cpe_exemption WHERE id = $1', [id]);
    },

    async listCpeFigures(years?: CpeYears): Promise<CpeYearFigures[]> {
      // Stored dates are UTC text that begins with the year, so the year is
      // its first four characters and a run of years is a range of text.
      const within = years === undefined ? '' : ' WHERE event_date >= $1 AND event_date < $2';
      const rows = await db.select<CpeFiguresRow>(
        'SELECT user_id, CAST(substr(event_date, 1, 4) AS INTEGER) AS year, category, SUM(minutes) AS minutes ' +
          `FROM cpe_event${within} GROUP BY user_id, year, category ORDER BY user_id, year, category`,
        years === undefined ? [] : [yearStartText(years.first), yearStartText(years.last + 1)],
      );
      return rows.map(cpeFiguresFromRow);
    },
  };
}
