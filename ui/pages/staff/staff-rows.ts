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
  /** Their affirmations' and statements' ids: the files attached to those go with the person too. */
  affirmationIds: string[];
  statementIds: string[];
}

function idsByStaff(rows: readonly { id: string; staffId: string }[]): Map<string, string[]> {
  const ids = new Map<string, string[]>();
  for (const row of rows) ids.set(row.staffId, [...(ids.get(row.staffId) ?? []), row.id]);
  return ids;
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
  const affirmationIds = idsByStaff(affirmations);
  const statementIds = idsByStaff(statements);
  return staff.map((person) => {
    const ofAffirmations = affirmationIds.get(person.id) ?? [];
    const ofStatements = statementIds.get(person.id) ?? [];
    return {
      staff: person,
      entries: byStaff.get(person.id) ?? [],
      affirmationCount: ofAffirmations.length,
      statementCount: ofStatements.length,
      affirmationIds: ofAffirmations,
      statementIds: ofStatements,
    };
  });
}

/** The chosen person while they exist, otherwise the first in the list (none when it is empty). */
export function selectionAfterLoad(rows: readonly StaffRow[], chosen: string | null): string | null {
  if (chosen !== null && rows.some((row) => row.staff.id === chosen)) return chosen;
  return rows[0]?.staff.id ?? null;
}
