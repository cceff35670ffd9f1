// Audit findings: the GAGAS elements of one finding on one engagement, its
// readable short id, and the status-driven resolution date.
import { z } from 'zod';
import { isPast, isValidDateText, storedValue, todayDate } from '../conventions/dates';
import { TENANT_ID } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import {
  findingFrameworks,
  findingSeverities,
  findingStatuses,
  type FindingFramework,
  type FindingSeverity,
  type FindingStatus,
} from '../conventions/value-sets';

export type { FindingFramework, FindingSeverity, FindingStatus };

export interface Finding {
  id: string;
  tenantId: string;
  /** The engagement's id, or null for a finding on no engagement. */
  auditId: string | null;
  /** "F-" and the finding number, at least three digits: F-007, F-1000. */
  shortId: string;
  title: string;
  severity: FindingSeverity;
  status: FindingStatus;
  category: string | null;
  owner: string | null;
  assignee: string | null;
  identifiedAt: Date;
  dueDate: Date | null;
  /** Set by the client when the status first becomes a resolved one. */
  resolvedAt: Date | null;
  /** Fixed from the engagement's category when the finding is created. */
  framework: FindingFramework;
  condition: string | null;
  criteria: string | null;
  cause: string | null;
  /** The effect. */
  consequence: string | null;
  /** The recommendation. */
  corrective: string | null;
  /** Management's action plan. */
  actionPlan: string | null;
  workPaperRef: string | null;
  /** Always false in this system. */
  autoFlagged: boolean;
  /** Computed on every read, never stored. */
  isOverdue: boolean;
  createdAt: Date;
  updatedAt: Date;
}

export interface FindingInput {
  /** Left out: a finding on no engagement. */
  engagementId?: string | null;
  title: string;
  severity: FindingSeverity;
  category?: string | null;
  /** A calendar day: UTC midnight. */
  identifiedAt: Date;
  dueDate?: Date | null;
  condition?: string | null;
  criteria?: string | null;
  cause?: string | null;
  consequence?: string | null;
  corrective?: string | null;
  actionPlan?: string | null;
}

/** Left-out fields stay as stored; null clears an optional field. The resolution date follows `status`. */
export interface FindingPatch {
  title?: string;
  severity?: FindingSeverity;
  status?: FindingStatus;
  category?: string | null;
  identifiedAt?: Date;
  dueDate?: Date | null;
  condition?: string | null;
  criteria?: string | null;
  cause?: string | null;
  consequence?: string | null;
  corrective?: string | null;
  actionPlan?: string | null;
}

export interface FindingOperations {
  /** The findings of one engagement, or all; ordered by short id as text (F-1000 between F-100 and F-101). */
  listFindings(engagementId?: string): Promise<Finding[]>;
  /** Numbers the finding, fixes its framework and stores it as "Open". */
  createFinding(input: FindingInput): Promise<Finding>;
  updateFinding(id: string, patch: FindingPatch): Promise<Finding>;
  /** The deleted finding's number is never handed out again. */
  deleteFinding(id: string): Promise<void>;
  /**
   * Every finding's line as a list shows it, without the GAGAS elements;
   * ordered as `listFindings`.
   */
  listFindingSummaries(): Promise<FindingSummary[]>;
  /**
   * How many findings on the engagements of one audit year (as engagements
   * read, so one stored without a year counts in the current UTC year) share
   * each status and due date, with the overdue flag of that status and date
   * worked out now: what counts of open and overdue findings need.
   */
  countFindings(year: number): Promise<FindingCount[]>;
}

/** What a list of findings shows of each one. */
export type FindingSummary = Pick<Finding, 'id' | 'auditId' | 'shortId' | 'title' | 'severity' | 'status' | 'dueDate' | 'isOverdue'>;

export interface FindingCount {
  status: FindingStatus;
  dueDate: Date | null;
  isOverdue: boolean;
  count: number;
}

export const resolvedFindingStatuses = ['Remediated', 'Closed', 'Cancelled'] as const satisfies readonly FindingStatus[];

export function isResolvedFindingStatus(status: string): boolean {
  return (resolvedFindingStatuses as readonly string[]).includes(status);
}

/** Overdue: a due date strictly before today on a finding that is not resolved. */
export function isFindingOverdue(finding: { dueDate: Date | null; status: string }): boolean {
  return finding.dueDate !== null && !isResolvedFindingStatus(finding.status) && isPast(finding.dueDate);
}

/** "F-" and the number, zero-padded to at least three digits. */
export function findingShortId(number: number): string {
  return `F-${String(number).padStart(3, '0')}`;
}

const requiredText = z.string({ error: 'must be text' }).min(1, { error: 'must not be empty' });
const optionalText = z.string({ error: 'must be text or null' }).nullable();
const dateValue = z
  .string({ error: 'must be a date text' })
  .refine(isValidDateText, { error: 'must be a valid date' })
  .transform((text) => new Date(text));
const optionalDate = dateValue.nullable();
const oneOf = <const Values extends readonly [string, ...string[]]>(values: Values) =>
  z.enum(values, { error: `must be one of ${values.join(', ')}` });

/**
 * The read rules of a stored finding, over its fields with dates still as
 * stored text. Passing turns the dates into date values and drops any field
 * the rules do not name.
 */
export const findingRecordSchema = z.object({
  id: requiredText,
  tenantId: requiredText,
  auditId: optionalText,
  shortId: requiredText,
  title: requiredText,
  severity: oneOf(findingSeverities),
  status: oneOf(findingStatuses),
  category: optionalText,
  owner: optionalText,
  assignee: optionalText,
  identifiedAt: dateValue,
  dueDate: optionalDate,
  resolvedAt: optionalDate,
  framework: oneOf(findingFrameworks),
  condition: optionalText,
  criteria: optionalText,
  cause: optionalText,
  consequence: optionalText,
  corrective: optionalText,
  actionPlan: optionalText,
  workPaperRef: optionalText,
  createdAt: dateValue,
  updatedAt: dateValue,
});

/** The read rules of a finding's summary: those of the whole finding, for the fields it has. */
export const findingSummarySchema = findingRecordSchema.pick({
  id: true,
  auditId: true,
  shortId: true,
  title: true,
  severity: true,
  status: true,
  dueDate: true,
});

export const findingCountSchema = z.object({
  status: oneOf(findingStatuses),
  dueDate: optionalDate,
  count: z.number().int().min(1),
});

/** A summary with its overdue flag worked out now. */
export function findingSummaryAsRead(fields: z.output<typeof findingSummarySchema>): FindingSummary {
  return { ...fields, isOverdue: isFindingOverdue(fields) };
}

export type ValidatedFindingFields = z.output<typeof findingRecordSchema>;

/** A finding's fields in stored form (dates as text), as the read rules take them. */
export type StoredFindingFields = z.input<typeof findingRecordSchema>;

type StoredFinding = Omit<Finding, 'autoFlagged' | 'isOverdue'>;

/** A finding with its date values turned back into stored text. */
export function storedFindingFields(finding: StoredFinding): StoredFindingFields {
  const fields: Record<string, unknown> = {};
  for (const key of Object.keys(findingRecordSchema.shape)) {
    fields[key] = storedValue((finding as unknown as Record<string, unknown>)[key]);
  }
  return fields as StoredFindingFields;
}

/**
 * Refuses a finding the read rules would refuse, before anything is written:
 * one such row would make every later list of findings fail.
 */
export function checkFindingWrite(fields: StoredFindingFields): ValidatedFindingFields {
  return validateRecord(findingRecordSchema, fields, `finding ${String(fields.id)}`);
}

/** A new finding as it will be stored: "Open", unresolved, owner, assignee and work paper empty. */
export function newFindingFields(
  input: FindingInput,
  made: { id: string; number: number; framework: FindingFramework; now: string },
): StoredFindingFields {
  return {
    id: made.id,
    tenantId: TENANT_ID,
    auditId: input.engagementId ?? null,
    shortId: findingShortId(made.number),
    title: input.title,
    severity: input.severity,
    status: 'Open',
    category: input.category ?? null,
    owner: null,
    assignee: null,
    identifiedAt: storedValue(input.identifiedAt) as string,
    dueDate: storedValue(input.dueDate ?? null) as string | null,
    resolvedAt: null,
    framework: made.framework,
    condition: input.condition ?? null,
    criteria: input.criteria ?? null,
    cause: input.cause ?? null,
    consequence: input.consequence ?? null,
    corrective: input.corrective ?? null,
    actionPlan: input.actionPlan ?? null,
    workPaperRef: null,
    createdAt: made.now,
    updatedAt: made.now,
  };
}

/** The patch as written: the fields it may change, with the resolution date derived from the status. */
export type EffectiveFindingPatch = FindingPatch & { resolvedAt?: Date | null };

/** The fixed order of the fields a patch may write; status and then resolvedAt last. */
export const findingPatchFields = [
  'title',
  'severity',
  'category',
  'identifiedAt',
  'dueDate',
  'condition',
  'criteria',
  'cause',
  'consequence',
  'corrective',
  'actionPlan',
  'status',
  'resolvedAt',
] as const satisfies readonly (keyof EffectiveFindingPatch)[];

/**
 * Only the patchable fields the caller gave, and the resolution date that
 * follows a new status: kept between resolved statuses, today on the first
 * resolution, cleared on a move back to an unresolved one.
 */
export function effectiveFindingPatch(stored: Finding, patch: FindingPatch): EffectiveFindingPatch {
  const effective: Record<string, unknown> = {};
  for (const field of findingPatchFields) {
    if (field === 'resolvedAt') continue;
    const value = (patch as Record<string, unknown>)[field];
    if (Object.prototype.hasOwnProperty.call(patch, field) && value !== undefined) effective[field] = value;
  }
  if (patch.status !== undefined && patch.status !== null) {
    effective.resolvedAt = isResolvedFindingStatus(patch.status) ? (stored.resolvedAt ?? todayDate()) : null;
  }
  return effective as EffectiveFindingPatch;
}

/** The stored finding with the patch applied, in stored form, for the check before writing. */
export function patchedFindingFields(stored: Finding, patch: EffectiveFindingPatch, now: string): StoredFindingFields {
  const fields = storedFindingFields(stored) as Record<string, unknown>;
  for (const [field, value] of Object.entries(patch)) fields[field] = storedValue(value);
  fields.updatedAt = now;
  return fields as StoredFindingFields;
}
