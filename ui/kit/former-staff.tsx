// How people who have left are shown wherever their records stay listed.
import type { Staff } from '../client/records/staff';
import { Pill } from './pill';

/** In place of a name when no staff record is left for the person. */
export const FORMER_STAFF_MEMBER = 'Former staff member';
export const FORMER_STAFF = 'Former staff';

/** The person's name, or the stand-in when their record was deleted. */
export function staffName(staff: readonly Pick<Staff, 'id' | 'displayName'>[], staffId: string): string {
  return staff.find((person) => person.id === staffId)?.displayName ?? FORMER_STAFF_MEMBER;
}

/** Beside the name of someone separated, who stays on the lists they were on. */
export function FormerStaffMark({ person }: { person: Pick<Staff, 'separationDate'> | undefined }) {
  return person?.separationDate ? <Pill tone="muted">{FORMER_STAFF}</Pill> : null;
}
