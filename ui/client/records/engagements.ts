// Engagements and the three independence records kept around them: the
// engagement team, the annual affirmations and the per-engagement threat
// assessment.
import { z } from 'zod';
import {
  assessmentStatuses,
  determinations,
  threatKeys,
  type AssessmentStatus,
  type Determination,
  type EngagementCategory,
  type EngagementStatus,
  type FindingFramework,
  type ThreatKey,
} from '../conventions/value-sets';
import { dateValue, nonEmptyText, optionalText } from './staff';

export interface Engagement {
  id: string;
  tenantId: string;
  title: string;
  /** The audited entity or department; absent when none is stored. */
  entity?: string;
  category: EngagementCategory;
  status: EngagementStatus;
  /** The audit year; an engagement stored without one reads as the current UTC year. */
  year: number;
}

export interface EngagementInput {
  title: string;
  entity?: string | null;
  category: EngagementCategory;
  /** "Planned" when left out. */
  status?: EngagementStatus;
  year: number;
}

export interface EngagementPatch {
  title?: string;
  /** Null clears the entity. */
  entity?: string | null;
  category?: EngagementCategory;
  status?: EngagementStatus;
  year?: number;
}

/** One staff member on one engagement, with receipt of their per-engagement independence statement. */
export interface EngagementStaffing {
  id: string;
  tenantId: string;
  engagementId: string;
  staffId: string;
  role: string | null;
  /** Calendar date the signed statement was received; null while outstanding. */
  signedOn: Date | null;
  note: string | null;
}

export interface EngagementStaffingInput {
  engagementId: string;
  staffId: string;
  role?: string | null;
}

export interface EngagementStaffingPatch {
  role?: string | null;
  /** Null marks the statement outstanding again. */
  signedOn?: Date | null;
  note?: string | null;
}

/** Receipt of one staff member's annual independence affirmation for one year. */
export interface IndependenceAffirmation {
  id: string;
  tenantId: string;
  staffId: string;
  year: number;
  /** Calendar date the signed affirmation was received. */
  receivedOn: Date;
  note: string | null;
}

export interface IndependenceAffirmationInput {
  staffId: string;
  year: number;
  receivedOn: Date;
  note?: string | null;
}

export const SAFEGUARDS_MAX_LENGTH = 5000;

export interface ThreatEntry {
  isPresent: boolean;
  /** What reduces a present threat to an acceptable level. */
  safeguards: string | null;
}

export type Threats = Record<ThreatKey, ThreatEntry>;

/** The entry a caller passes for one threat; a left-out safeguard is stored as null. */
export interface ThreatEntryInput {
  isPresent: boolean;
  safeguards?: string | null;
}

/** The independence threat assessment of one engagement. */
export interface IndependenceAssessment {
  id: string;
  tenantId: string;
  auditId: string;
  status: AssessmentStatus;
  determination: Determination | null;
  notes: string | null;
  /** Never written by this system. */
  performedBy: string | null;
  /** Calendar date of the first completion; kept through reopening. */
  performedAt: Date | null;
  threats: Threats;
  createdAt: Date;
  updatedAt: Date;
}

export interface IndependencePatch {
  status?: AssessmentStatus;
  /** Null clears the determination. */
  determination?: Determination | null;
  /** Null clears the notes. */
  notes?: string | null;
}

export interface EngagementOperations {
  /** One year's affirmations by receipt date, or every year's, newest year first. */
  listIndependenceAffirmations(year?: number): Promise<IndependenceAffirmation[]>;
  recordIndependenceAffirmation(input: IndependenceAffirmationInput): Promise<IndependenceAffirmation>;
  deleteIndependenceAffirmation(id: string): Promise<void>;
  /** One engagement's team, or every team, in assignment order. */
  listEngagementStaff(engagementId?: string): Promise<EngagementStaffing[]>;
  assignEngagementStaff(input: EngagementStaffingInput): Promise<EngagementStaffing>;
  updateEngagementStaff(id: string, patch: EngagementStaffingPatch): Promise<EngagementStaffing>;
  removeEngagementStaff(id: string): Promise<void>;
  /**
   * Every engagement by title in byte-wise order, or those of one audit year
   * as they read (one stored without a year is in the current UTC year).
   */
  listEngagements(year?: number): Promise<Engagement[]>;
  createEngagement(input: EngagementInput): Promise<Engagement>;
  updateEngagement(id: string, patch: EngagementPatch): Promise<Engagement>;
  /** Refused while findings or QC inspections refer to the engagement; takes its team and assessments with it. */
  deleteEngagement(id: string): Promise<void>;
  /** One engagement's assessments, or all, oldest first. */
  listIndependence(engagementId?: string): Promise<IndependenceAssessment[]>;
  createIndependenceAssessment(engagementId: string): Promise<IndependenceAssessment>;
  updateIndependence(id: string, patch: IndependencePatch): Promise<IndependenceAssessment>;
  updateIndependenceThreat(id: string, key: ThreatKey, entry: ThreatEntryInput): Promise<IndependenceAssessment>;
}

const GAGAS_CATEGORIES: readonly string[] = ['PerformanceAudit', 'FinancialAudit', 'AttestationEngagement'];

/** True for the three GAGAS categories; false for "NonGagasEngagement" and any other text. */
export function isGagasCategory(category: string): boolean {
  return GAGAS_CATEGORIES.includes(category);
}

export function frameworkForCategory(category: string): FindingFramework {
  return isGagasCategory(category) ? 'GAGAS' : 'IIA';
}

/** Every threat absent, in the fixed key order. */
export function freshThreats(): Threats {
  return Object.fromEntries(threatKeys.map((key) => [key, { isPresent: false, safeguards: null }])) as Threats;
}

export const threatKeySchema = z.enum(threatKeys, { error: `must be one of ${threatKeys.join(', ')}` });

export const threatEntrySchema = z.object({
  isPresent: z.boolean({ error: 'must be true or false' }),
  // An entry written without a safeguard reads as having none.
  safeguards: z
    .string({ error: 'must be text or null' })
    .max(SAFEGUARDS_MAX_LENGTH, { error: `must be at most ${SAFEGUARDS_MAX_LENGTH} characters` })
    .nullish()
    .transform((text) => text ?? null),
}, { error: 'must be an entry with isPresent and safeguards' });

/** Exactly the seven keys, in their fixed order; other keys are dropped. */
export const threatsSchema = z.object(
  Object.fromEntries(threatKeys.map((key) => [key, threatEntrySchema])) as Record<ThreatKey, typeof threatEntrySchema>,
  { error: 'must be an object of the seven threats' },
);

export const independenceAssessmentSchema = z.object({
  id: nonEmptyText,
  tenantId: nonEmptyText,
  auditId: nonEmptyText,
  status: z.enum(assessmentStatuses, { error: `must be one of ${assessmentStatuses.join(', ')}` }),
  determination: z.enum(determinations, { error: `must be one of ${determinations.join(', ')} or null` }).nullable(),
  notes: optionalText,
  performedBy: optionalText,
  performedAt: dateValue.nullable(),
  threats: threatsSchema,
  createdAt: dateValue,
  updatedAt: dateValue,
});
