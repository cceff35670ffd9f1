// Staff register and each person's CPE log.
import { z } from 'zod';
import { isValidDateText } from '../conventions/dates';
import { cpeBases, cpeCategories, type CpeBasis, type CpeCategory } from '../conventions/value-sets';
import type { CpeEntryFigures, CpeSetting } from '../rules/cpe-standing';

/** A period the organisation exempts a person from CPE, both days included (UTC midnights). */
export interface CpeExemption {
  id: string;
  staffId: string;
  fromDate: Date;
  toDate: Date;
  reason: string;
}

export interface CpeExemptionInput {
  fromDate: Date;
  toDate: Date;
  reason: string;
}

/** One staff member, present or separated, with the CPE setting the organisation applies to them. */
export interface Staff extends CpeSetting {
  id: string;
  tenantId: string;
  email: string;
  displayName: string;
  /** Any list of text; the Staff & CPE page writes one of "CAE", "Manager", "Senior", "Staff". */
  roles: string[];
  createdAt: Date;
  updatedAt: Date;
  /** Calendar date (UTC midnight); null while the person is with the organisation. */
  separationDate: Date | null;
  /** "Full" unless the organisation's policy says otherwise. */
  cpeBasis: CpeBasis;
  /** The day GAGAS work began (UTC midnight); null: since before any window. */
  gagasFrom: Date | null;
  /** Oldest first. */
  cpeExemptions: CpeExemption[];
}

export interface StaffInput {
  email: string;
  displayName: string;
  roles: string[];
  /** Left out: "Full". */
  cpeBasis?: CpeBasis;
  /** Left out or null: since before any window. */
  gagasFrom?: Date | null;
}

export interface StaffPatch {
  displayName?: string;
  email?: string;
  roles?: string[];
  /** Null ends a separation. */
  separationDate?: Date | null;
  cpeBasis?: CpeBasis;
  /** Null: since before any window. */
  gagasFrom?: Date | null;
}

/** One CPE entry of one staff member; its length is kept in whole minutes only. */
export interface CpeEvent {
  id: string;
  tenantId: string;
  userId: string;
  /** Calendar date (UTC midnight). */
  eventDate: Date;
  topic: string;
  minutes: number;
  category: CpeCategory;
  provider: string | null;
  notes: string | null;
  createdAt: Date;
  updatedAt: Date;
}

export interface CpeEventInput {
  /** Calendar date (UTC midnight). */
  eventDate: Date;
  topic: string;
  /** Converted to minutes when `minutes` is not given. */
  hours?: number;
  /** Wins over `hours`. */
  minutes?: number;
  category: CpeCategory;
  provider?: string | null;
  notes?: string | null;
}

/** Fields left out keep their stored value; `provider` and `notes` given as null are cleared. */
export interface CpeEventPatch {
  eventDate?: Date;
  topic?: string;
  hours?: number;
  minutes?: number;
  category?: CpeCategory;
  provider?: string | null;
  notes?: string | null;
}

export interface StaffOperations {
  /** Everyone, separated people included, by display name in byte-wise order. */
  listStaff(): Promise<Staff[]>;
  createStaff(input: StaffInput): Promise<Staff>;
  updateStaff(id: string, patch: StaffPatch): Promise<Staff>;
  /** Takes the person's CPE entries, affirmations and engagement assignments with them. */
  deleteStaff(id: string): Promise<void>;
  /** The person's entries, newest first; without a person, everyone's (one read instead of one per person). */
  listCpeEvents(staffId?: string): Promise<CpeEvent[]>;
  createCpeEvent(staffId: string, input: CpeEventInput): Promise<CpeEvent>;
  updateCpeEvent(id: string, patch: CpeEventPatch): Promise<CpeEvent>;
  deleteCpeEvent(id: string): Promise<void>;
  /** Listed with the person (`cpeExemptions`); the reason is required. */
  createCpeExemption(staffId: string, input: CpeExemptionInput): Promise<CpeExemption>;
  deleteCpeExemption(id: string): Promise<void>;
  /**
   * Everyone's CPE minutes summed by person, calendar year (as stored, UTC)
   * and category, for the years `first` to `last` or for every year; by
   * person, year and category. What a page needs that counts hours, not entries.
   */
  listCpeFigures(years?: CpeYears): Promise<CpeYearFigures[]>;
}

/** A run of calendar years, both ends included. */
export interface CpeYears {
  first: number;
  last: number;
}

/** One person's minutes of one category in one calendar year. */
export interface CpeYearFigures {
  staffId: string;
  year: number;
  category: CpeCategory;
  minutes: number;
}

/**
 * Hours as whole minutes, halves rounded up: 1.5 h is 90, 1.01 h is 61.
 * The product is trimmed to 12 significant digits first, so that 1.025 h
 * (61.5 minutes, computed as 61.49999…) still rounds up to 62.
 */
export function hoursToMinutes(hours: number): number {
  return Math.round(Number((hours * 60).toPrecision(12)));
}

// Shared pieces of the read rules.
export const nonEmptyText = z.string({ error: 'must be text' }).min(1, { error: 'must not be empty' });
export const optionalText = z.string({ error: 'must be text or null' }).nullable();
/** A stored date or stamp text, turned into a date value. */
export const dateValue = z
  .string({ error: 'must be a valid date' })
  .refine(isValidDateText, { error: 'must be a valid date' })
  .transform((text) => new Date(text));

export const cpeBasisSchema = z.enum(cpeBases, { error: `must be one of ${cpeBases.join(', ')}` });

/** `separationDate`, `gagasFrom` and the exemptions are not part of the check; they are attached afterwards. */
export const staffSchema = z.object({
  id: nonEmptyText,
  tenantId: nonEmptyText,
  email: nonEmptyText,
  displayName: nonEmptyText,
  roles: z.array(z.string({ error: 'every role must be text' }), { error: 'must be a list of text' }),
  createdAt: dateValue,
  updatedAt: dateValue,
  cpeBasis: cpeBasisSchema,
});

/** A day a write may store: a date value that is a real date, or null where the field allows none. */
const dayValue = z.date({ error: 'must be a valid date' }).refine((date) => !Number.isNaN(date.getTime()), { error: 'must be a valid date' });

export const cpeSettingWriteSchema = z
  .object({ cpeBasis: cpeBasisSchema, gagasFrom: dayValue.nullable() })
  .partial();

export const cpeExemptionInputSchema = z
  .object({
    fromDate: dayValue,
    toDate: dayValue,
    reason: z.string({ error: 'must be text' }).trim().min(1, { error: 'must not be empty' }),
  })
  .refine((input) => input.toDate.getTime() >= input.fromDate.getTime(), {
    error: 'must not be before fromDate',
    path: ['toDate'],
  });

export const cpeEventSchema = z.object({
  id: nonEmptyText,
  tenantId: nonEmptyText,
  userId: nonEmptyText,
  eventDate: dateValue,
  topic: nonEmptyText,
  minutes: z
    .number({ error: 'must be a whole number' })
    .int({ error: 'must be a whole number' })
    .min(1, { error: 'must be at least 1' }),
  category: z.enum(cpeCategories, { error: `must be one of ${cpeCategories.join(', ')}` }),
  provider: optionalText,
  notes: optionalText,
  createdAt: dateValue,
  updatedAt: dateValue,
});

/** The read rules of one row of summed CPE minutes. */
export const cpeYearFiguresSchema = z.object({
  staffId: nonEmptyText,
  year: z.number({ error: 'must be a whole number' }).int({ error: 'must be a whole number' }),
  category: z.enum(cpeCategories, { error: `must be one of ${cpeCategories.join(', ')}` }),
  minutes: z
    .number({ error: 'must be a whole number' })
    .int({ error: 'must be a whole number' })
    .min(1, { error: 'must be at least 1' }),
});

/** 1 January of the year at UTC midnight, years 0-99 included. */
function yearStartDate(year: number): Date {
  const date = new Date(Date.UTC(2000, 0, 1));
  date.setUTCFullYear(year);
  return date;
}

/**
 * Everyone's summed minutes as the entry figures the CPE rule takes: one
 * entry per person, year and category, dated 1 January of its year. The rule
 * only adds minutes by year and category, so it gives the same standing as
 * over every single entry.
 */
export function cpeFiguresByStaff(figures: readonly CpeYearFigures[]): Map<string, CpeEntryFigures[]> {
  const byStaff = new Map<string, CpeEntryFigures[]>();
  for (const figure of figures) {
    const entry = { eventDate: yearStartDate(figure.year), minutes: figure.minutes, category: figure.category };
    const list = byStaff.get(figure.staffId);
    if (list) list.push(entry);
    else byStaff.set(figure.staffId, [entry]);
  }
  return byStaff;
}

/** Everyone's entries by person, each person's in the order read (newest first). */
export function cpeEventsByStaff(events: readonly CpeEvent[]): Map<string, CpeEvent[]> {
  const byStaff = new Map<string, CpeEvent[]>();
  for (const event of events) {
    const list = byStaff.get(event.userId);
    if (list) list.push(event);
    else byStaff.set(event.userId, [event]);
  }
  return byStaff;
}
