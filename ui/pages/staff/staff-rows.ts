// What the page loads: every person with their CPE entries, and which person
// stays selected afterwards.
import type { DataClient } from '../../client/data-client';
import { cpeEventsByStaff, type CpeEvent, type Staff } from '../../client/records/staff';

export interface StaffRow {
  staff: Staff;
  /** Newest first. */
  entries: CpeEvent[];
}

/** The list and everyone's entries, in two reads. */
export async function loadStaffRows(client: DataClient): Promise<StaffRow[]> {
  const [staff, events] = await Promise.all([client.listStaff(), client.listCpeEvents()]);
  const byStaff = cpeEventsByStaff(events);
  return staff.map((person) => ({ staff: person, entries: byStaff.get(person.id) ?? [] }));
}

/** The chosen person while they exist, otherwise the first in the list (none when it is empty). */
export function selectionAfterLoad(rows: readonly StaffRow[], chosen: string | null): string | null {
  if (chosen !== null && rows.some((row) => row.staff.id === chosen)) return chosen;
  return rows[0]?.staff.id ?? null;
}
