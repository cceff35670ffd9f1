// Who counts as current staff: everyone without a separation date. The staff,
// independence and home pages and the CPE count all ask this one rule.
import type { Staff } from '../records/staff';

export const isActive = (person: Pick<Staff, 'separationDate'>): boolean => person.separationDate === null;
