// Staff register and CPE log over the browser preview's in-memory lists,
// following the database client's rules and messages.
import { nowStamp } from '../conventions/dates';
import { TENANT_ID, idPrefixes, newId } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import { checkCpeEvent, checkStaffWrite, newCpeExemption, given, minutesOf, newCpeEventCandidate, storedDateText } from '../rules/staff-rules';
import {
  staffSchema,
  type CpeExemption,
  type CpeExemptionInput,
  type CpeEvent,
  type CpeEventInput,
  type CpeEventPatch,
  type CpeYearFigures,
  type CpeYears,
  type Staff,
  type StaffInput,
  type StaffOperations,
  type StaffPatch,
} from '../records/staff';
import { yearStartText } from '../rules/quality-register-rules';
import { compareText, copy, FOREIGN_KEY_FAILED, patchRecord, removeWhere, sameStoredValue, type PreviewStore } from './preview-store';

/** The preview's own refusal of an edited CPE entry that would be shorter than a minute. */
export const CPE_MINUTES_AT_LEAST_ONE = 'minutes must be at least 1';

const STAFF_PATCH_FIELDS = ['displayName', 'email', 'roles', 'separationDate', 'cpeBasis', 'gagasFrom'] as const satisfies readonly (keyof StaffPatch)[];


const byStart = (a: CpeExemption, b: CpeExemption) => a.fromDate.getTime() - b.fromDate.getTime() || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

export function staffPreview(store: PreviewStore): StaffOperations {
  const findStaff = (id: string): Staff | undefined => store.staff.find((staff) => staff.id === id);

  return {
    async listStaff(): Promise<Staff[]> {
      return store.staff
        .map((staff) => copy({ ...staff, cpeExemptions: store.cpeExemptions.filter((row) => row.staffId === staff.id).sort(byStart) }))
        .sort((a, b) => compareText(a.displayName, b.displayName));
    },

    async createStaff(input: StaffInput): Promise<Staff> {
      const now = nowStamp();
      const checked = validateRecord(
        staffSchema,
        {
          id: newId(idPrefixes.staff),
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
      const staff: Staff = copy({ ...checked, separationDate: null, gagasFrom: input.gagasFrom ?? null, cpeExemptions: [] });
      store.staff.push(staff);
      return copy(staff);
    },

    async updateStaff(id: string, patch: StaffPatch): Promise<Staff> {
      checkStaffWrite({ ...patch });
      const staff = findStaff(id);
      if (!staff) throw new Error(`staff ${id} not found`);
      if (patchRecord(staff, patch, STAFF_PATCH_FIELDS)) staff.updatedAt = new Date(nowStamp());
      return copy({ ...staff, cpeExemptions: store.cpeExemptions.filter((row) => row.staffId === id).sort(byStart) });
    },

    async deleteStaff(id: string): Promise<void> {
      removeWhere(store.staff, (staff) => staff.id === id);
      removeWhere(store.cpeEvents, (event) => event.userId === id);
      removeWhere(store.cpeExemptions, (row) => row.staffId === id);
      removeWhere(store.affirmations, (affirmation) => affirmation.staffId === id);
      removeWhere(store.engagementStaff, (row) => row.staffId === id);
    },

    async listCpeEvents(staffId?: string): Promise<CpeEvent[]> {
      return store.cpeEvents
        .filter((event) => staffId === undefined || event.userId === staffId)
        .map(copy)
        .sort((a, b) => (a.userId === b.userId ? b.eventDate.getTime() - a.eventDate.getTime() : a.userId < b.userId ? -1 : 1));
    },

    async createCpeEvent(staffId: string, input: CpeEventInput): Promise<CpeEvent> {
      const event = checkCpeEvent(newCpeEventCandidate(staffId, input));
      if (!findStaff(staffId)) throw new Error(FOREIGN_KEY_FAILED);
      store.cpeEvents.push(event);
      return copy(event);
    },

    async updateCpeEvent(id: string, patch: CpeEventPatch): Promise<CpeEvent> {
      const index = store.cpeEvents.findIndex((event) => event.id === id);
      const stored = store.cpeEvents[index];
      if (!stored) throw new Error(`CPE event ${id} not found`);
      const minutes = minutesOf(patch) ?? stored.minutes;
      if (minutes < 1) throw new Error(CPE_MINUTES_AT_LEAST_ONE);
      const event = checkCpeEvent({
        id: stored.id,
        tenantId: stored.tenantId,
        userId: stored.userId,
        eventDate: given(patch.eventDate) ? storedDateText(patch.eventDate) : stored.eventDate.toISOString(),
        topic: given(patch.topic) ? patch.topic : stored.topic,
        minutes,
        category: given(patch.category) ? patch.category : stored.category,
        provider: patch.provider !== undefined ? patch.provider : stored.provider,
        notes: patch.notes !== undefined ? patch.notes : stored.notes,
        createdAt: stored.createdAt.toISOString(),
        updatedAt: nowStamp(),
      });
      const written = ['eventDate', 'topic', 'minutes', 'category', 'provider', 'notes'] as const;
      // A save that changes nothing writes nothing, as in the database.
      if (written.every((field) => sameStoredValue(event[field], stored[field]))) return copy(stored);
      store.cpeEvents[index] = event;
      return copy(event);
    },

    async deleteCpeEvent(id: string): Promise<void> {
      removeWhere(store.cpeEvents, (event) => event.id === id);
    },

    async listCpeFigures(years?: CpeYears): Promise<CpeYearFigures[]> {
      // The year and the run of years as the database reads them from the stored text.
      const from = years === undefined ? null : yearStartText(years.first);
      const until = years === undefined ? null : yearStartText(years.last + 1);
      const sums = new Map<string, CpeYearFigures>();
      for (const event of store.cpeEvents) {
        const stored = event.eventDate.toISOString();
        if (from !== null && until !== null && (stored < from || stored >= until)) continue;
        const year = Number(stored.slice(0, 4));
        const key = JSON.stringify([event.userId, year, event.category]);
        const sum = sums.get(key);
        if (sum) sum.minutes += event.minutes;
        else sums.set(key, { staffId: event.userId, year, category: event.category, minutes: event.minutes });
      }
      const byteOrder = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);
      return [...sums.values()].sort(
        (a, b) => byteOrder(a.staffId, b.staffId) || a.year - b.year || byteOrder(a.category, b.category),
      );
    },

    async createCpeExemption(staffId: string, input: CpeExemptionInput): Promise<CpeExemption> {
      const exemption = copy(newCpeExemption(staffId, input));
      if (!findStaff(staffId)) throw new Error(FOREIGN_KEY_FAILED);
      store.cpeExemptions.push(exemption);
      return copy(exemption);
    },

    async deleteCpeExemption(id: string): Promise<void> {
      removeWhere(store.cpeExemptions, (row) => row.id === id);
    },
  };
}
