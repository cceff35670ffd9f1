// What both data clients do alike for staff and CPE entries: the checks made
// before a write and the new CPE entry as it will be stored.
import { nowStamp } from '../conventions/dates';
import { TENANT_ID, idPrefixes, newId } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import {
  cpeEventSchema,
  cpeExemptionInputSchema,
  cpeSettingWriteSchema,
  hoursToMinutes,
  staffSchema,
  type CpeEvent,
  type CpeEventInput,
  type CpeExemption,
  type CpeExemptionInput,
} from '../records/staff';

/** The CPE fields before the check: dates still as their stored text. */
export interface CpeEventCandidate {
  id: string;
  tenantId: string;
  userId: string;
  eventDate: string;
  topic: string;
  minutes: number;
  category: string;
  provider: string | null;
  notes: string | null;
  createdAt: string;
  updatedAt: string;
}

export function checkCpeEvent(candidate: CpeEventCandidate): CpeEvent {
  return validateRecord(cpeEventSchema, candidate, 'CpeEvent');
}

// The fields a staff write may change that the read rules cover; checked
// before writing so that no write leaves a row listStaff would refuse.
export const staffWriteSchema = staffSchema.pick({ email: true, displayName: true, roles: true }).partial();

/** The fields a staff write gives (left-out ones ignored), checked before anything is written. */
export function checkStaffWrite(fields: Record<string, unknown>): void {
  const written = Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined));
  const { cpeBasis, gagasFrom, ...rest } = written;
  validateRecord(staffWriteSchema, rest, 'Staff');
  validateRecord(cpeSettingWriteSchema, { cpeBasis, gagasFrom }, 'Staff');
}

export const given = <T>(value: T | null | undefined): value is T => value !== undefined && value !== null;

/** A calendar date as stored; an unusable value is kept as text so the check names it. */
export function storedDateText(value: unknown): string {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? String(value) : value.toISOString();
  return String(value);
}

export function minutesOf(entry: { minutes?: number | null; hours?: number | null }): number | undefined {
  if (given(entry.minutes)) return entry.minutes;
  if (given(entry.hours)) return hoursToMinutes(entry.hours);
  return undefined;
}

/** A new CPE entry as it will be stored: fresh id and stamps, minutes from minutes or hours. */
export function newCpeEventCandidate(staffId: string, input: CpeEventInput): CpeEventCandidate {
  const now = nowStamp();
  return {
    id: newId(idPrefixes.cpeEvent),
    tenantId: TENANT_ID,
    userId: staffId,
    eventDate: storedDateText(input.eventDate),
    topic: input.topic,
    minutes: minutesOf(input) ?? 0,
    category: input.category,
    provider: input.provider ?? null,
    notes: input.notes ?? null,
    createdAt: now,
    updatedAt: now,
  };
}


/** A new exemption as it will be stored: checked (an end before its start or an empty reason is refused), with a fresh id. */
export function newCpeExemption(staffId: string, input: CpeExemptionInput): CpeExemption {
  const checked = validateRecord(cpeExemptionInputSchema, input, 'CpeExemption');
  return { id: newId(idPrefixes.cpeExemption), staffId, ...checked };
}
