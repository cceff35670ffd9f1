// What the page loads: every person with their CPE entries, and which person
// stays selected afterwards.
import type { DataClient } from '../../client/data-client';
import { cpeEventsByStaff, type CpeEvent, type Staff } from '../../client/records/staff';

export interface StaffRow {
  staff: Staff;
  /** Newest first. */
  entries: CpeEvent[];
  /** Records that a delete of this person takes with them, besides the CPE entries. */
  affirmationCount: number;
  statementCount: number;
}

function countByStaff(rows: readonly { staffId: string }[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const row of rows) counts.set(row.staffId, (counts.get(row.staffId) ?? 0) + 1);
  return counts;
}

/** The list, everyone's entries, and how many affirmations and engagement statements each has. */
export async function loadStaffRows(client: DataClient): Promise<StaffRow[]> {
  const [staff, events, affirmations, statements] = await Promise.all([
    client.listStaff(),
    client.listCpeEvents(),
    client.listIndependenceAffirmations(),
    client.listEngagementStaff(),
  ]);
  const byStaff = cpeEventsByStaff(events);
  const affirmationCounts = countByStaff(affirmations);
  const statementCounts = countByStaff(statements);
  return staff.map((person) => ({
    staff: person,
    entries: byStaff.get(person.id) ?? [],
    affirmationCount: affirmationCounts.get(person.id) ?? 0,
    statementCount: statementCounts.get(person.id) ?? 0,
  }));
}

/** The chosen person while they exist, otherwise the first in the list (none when it is empty). */
export function selectionAfterLoad(rows: readonly StaffRow[], chosen: string | null): string | null {
  if (chosen !== null && rows.some((row) => row.staff.id === chosen)) return chosen;
  return rows[0]?.staff.id ?? null;
}
