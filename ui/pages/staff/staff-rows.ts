// What the page loads: every person with their CPE entries, and which person
// stays selected afterwards.
import type { DataClient } from '../../client/data-client';
import type { CpeEvent, Staff } from '../../client/records/staff';

export interface StaffRow {
  staff: Staff;
  /** Newest first. */
  entries: CpeEvent[];
}

/** The list, then every person's entries at once. */
export async function loadStaffRows(client: DataClient): Promise<StaffRow[]> {
  const staff = await client.listStaff();
  const entries = await Promise.all(staff.map((person) => client.listCpeEvents(person.id)));
  return staff.map((person, index) => ({ staff: person, entries: entries[index]! }));
}

/** The chosen person while they exist, otherwise the first in the list (none when it is empty). */
export function selectionAfterLoad(rows: readonly StaffRow[], chosen: string | null): string | null {
  if (chosen !== null && rows.some((row) => row.staff.id === chosen)) return chosen;
  return rows[0]?.staff.id ?? null;
}
