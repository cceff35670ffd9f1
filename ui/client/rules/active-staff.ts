// Who counts as current staff: everyone without a separation date. The staff,
// independence and home pages and the CPE count all ask this one rule.
import type { Staff } from '../records/staff';

export const isActive = (person: Pick<Staff, 'separationDate'>): boolean => person.separationDate === null;

/**
 * Whether the person was employed in some part of the year: not separated
 * before its first day, and not starting GAGAS work after its last. The staff
 * record keeps no hire date ("created" is when the record was typed in), so
 * "GAGAS work from" is the only start known; with none, the person counts
 * from before any year asked about.
 */
export function employedInYear(person: Pick<Staff, 'separationDate' | 'gagasFrom'>, year: number): boolean {
  if (person.separationDate !== null && person.separationDate.getTime() < Date.UTC(year, 0, 1)) return false;
  if (person.gagasFrom !== null && person.gagasFrom.getTime() > Date.UTC(year, 11, 31)) return false;
  return true;
}
