// Records of the monitoring and remediation component: external peer reviews,
// internal QC inspections with their review-area checklist, the annual
// evaluation with the register frozen at signing, and its deficiencies.
import { z } from 'zod';
import { isValidDateText } from '../conventions/dates';
import {
  inspectionStatuses,
  peerReviewRatings,
  reviewAreaResults,
  type DeficiencySeverity,
  type EvaluationConclusion,
  type EvaluationStatus,
  type InspectionStatus,
  type PeerReviewRating,
  type ReviewAreaResult,
  type SqmComponent,
} from '../conventions/value-sets';
import type { QualityObjective, QualityResponse, QualityRisk } from './quality';

// ---------------------------------------------------------------------------
// Engagement-QC checklist

/** The ten engagement-QC review areas, in checklist order. */
export const qcReviewAreas = [
  { key: 'independence', label: 'Independence & ethics documented before fieldwork; threats and safeguards addressed' },
  { key: 'acceptance', label: 'Engagement acceptance / continuance appropriately judged' },
  { key: 'planning', label: 'Planning and risk assessment adequate and documented' },
  { key: 'competence', label: 'Assigned staff had the required competence and current CPE' },
  { key: 'supervision', label: 'Direction and supervision of the engagement team evidenced' },
  { key: 'evidence', label: 'Findings supported by sufficient, appropriate evidence' },
  { key: 'review', label: 'Engagement review completed before the report was issued' },
  { key: 'eqcr', label: 'Engagement quality review performed where required by policy' },
  { key: 'reporting', label: 'Report accurate, complete, and compliant with GAGAS' },
  { key: 'documentation', label: 'Documentation assembled on time and retained per policy' },
] as const;

export type QcReviewAreaKey = (typeof qcReviewAreas)[number]['key'];

export const qcReviewAreaKeys = qcReviewAreas.map((area) => area.key) as [QcReviewAreaKey, ...QcReviewAreaKey[]];

/** Longest review-area note the client stores, in characters. */
export const REVIEW_AREA_NOTE_MAX = 10_000;

// ---------------------------------------------------------------------------
// Record kinds

export interface PeerReview {
  id: string;
  tenantId: string;
  reviewingOrg: string;
  /** Calendar date (UTC midnight). */
  reviewDate: Date;
  rating: PeerReviewRating;
  scope: string | null;
  notes: string | null;
  /** Where the review report is published. */
  reportUrl: string | null;
  createdAt: Date;
  updatedAt: Date;
}

export interface PeerReviewInput {
  reviewingOrg: string;
  reviewDate: Date;
  rating: PeerReviewRating;
  scope?: string | null;
  notes?: string | null;
  reportUrl?: string | null;
}

export interface PeerReviewPatch {
  reviewingOrg?: string;
  reviewDate?: Date;
  rating?: PeerReviewRating;
  scope?: string | null;
  notes?: string | null;
  reportUrl?: string | null;
}

/** One entry of an inspection's checklist. */
export interface ReviewArea {
  key: QcReviewAreaKey;
  result: ReviewAreaResult;
  /** At most 10,000 characters; null when there is no note. */
  note: string | null;
}

export interface QcInspection {
  id: string;
  tenantId: string;
  /** The inspected engagement; fixed once recorded. */
  auditId: string;
  /** Calendar date (UTC midnight). */
  inspectionDate: Date;
  inspectorName: string;
  scope: string | null;
  findings: string | null;
  correctiveActions: string | null;
  /** In checklist order; empty for inspections recorded before the checklist. */
  reviewAreas: ReviewArea[];
  status: InspectionStatus;
  /** The day of the last close; null while open. */
  closedAt: Date | null;
  createdAt: Date;
  updatedAt: Date;
}

export interface QcInspectionInput {
  auditId: string;
  inspectionDate: Date;
  inspectorName: string;
  scope?: string | null;
  findings?: string | null;
  correctiveActions?: string | null;
  /** Stored as an empty list when left out. */
  reviewAreas?: ReviewArea[];
}

/** The engagement cannot change. A status stamps closedAt ("Closed") or clears it ("Open"). */
export interface QcInspectionPatch {
  inspectionDate?: Date;
  inspectorName?: string;
  scope?: string | null;
  findings?: string | null;
  correctiveActions?: string | null;
  reviewAreas?: ReviewArea[];
  status?: InspectionStatus;
}

/** One objective as frozen in a signed evaluation. */
export type SnapshotObjective = Pick<QualityObjective, 'id' | 'tenantId' | 'component' | 'code' | 'text' | 'sortOrder'>;
/** One risk as frozen in a signed evaluation. */
export type SnapshotRisk = Pick<QualityRisk, 'id' | 'objectiveId' | 'description' | 'likelihood' | 'impact'>;
/** One response as frozen in a signed evaluation; ownerUserId is absent when the response has no owner. */
export type SnapshotResponse = Pick<QualityResponse, 'id' | 'riskId' | 'description'> & { ownerUserId?: string };

/** The quality risk register as it stood when an evaluation was signed. */
export interface RegisterSnapshot {
  objectives: SnapshotObjective[];
  risks: SnapshotRisk[];
  responses: SnapshotResponse[];
}

export interface QualityEvaluation {
  id: string;
  tenantId: string;
  /** The period evaluated, such as "FY2026". */
  periodLabel: string;
  status: EvaluationStatus;
  /** Null while a draft. */
  conclusion: EvaluationConclusion | null;
  conclusionBasis: string | null;
  signedByName: string | null;
  signedByTitle: string | null;
  /** The day of signing. */
  signedAt: Date | null;
  /** Null for drafts and for evaluations signed before snapshots were kept. */
  registerSnapshot: RegisterSnapshot | null;
  /**
   * SHA-256 (64 lowercase hex digits) of the content frozen at signing
   * (signedReportContent); null for drafts and for evaluations signed before digests were kept.
   */
  contentDigest: string | null;
}

export interface QualityEvaluationInput {
  periodLabel: string;
}

/** What signing an evaluation records. */
export interface EvaluationSignature {
  conclusion: EvaluationConclusion;
  /** Required: not blank. */
  conclusionBasis: string;
  /** Required: not blank. */
  signedByName: string;
  signedByTitle: string;
}

export interface QualityDeficiency {
  id: string;
  tenantId: string;
  evaluationId: string;
  component: SqmComponent;
  severity: DeficiencySeverity;
  description: string;
  rootCause: string | null;
  /** The corrective action. */
  remediation: string | null;
  /** The day remediation was completed; null while open. */
  remediatedAt: Date | null;
}

export interface QualityDeficiencyInput {
  evaluationId: string;
  component: SqmComponent;
  severity: DeficiencySeverity;
  description: string;
  rootCause?: string | null;
  remediation?: string | null;
}

// ---------------------------------------------------------------------------
// Read rules of the validated kinds. They take the stored values under the
// record's field names; date texts come out as date values.

const requiredText = z.string().min(1, 'must not be empty');
const optionalText = z.string().nullable();
const dateValue = z
  .string()
  .refine((text) => isValidDateText(text), 'must be a valid date')
  .transform((text) => new Date(text));

/** Characters as the user counts them: a character outside the basic plane is one, not two. */
const characterCount = (text: string): number => Array.from(text).length;

export const reviewAreaSchema = z.object({
  key: z.enum(qcReviewAreaKeys),
  result: z.enum(reviewAreaResults),
  note: z
    .string()
    .refine((note) => characterCount(note) <= REVIEW_AREA_NOTE_MAX, `must be at most ${REVIEW_AREA_NOTE_MAX} characters`)
    .nullable(),
});

export const peerReviewSchema = z.object({
  id: requiredText,
  tenantId: requiredText,
  reviewingOrg: requiredText,
  reviewDate: dateValue,
  rating: z.enum(peerReviewRatings),
  scope: optionalText,
  notes: optionalText,
  reportUrl: optionalText,
  createdAt: dateValue,
  updatedAt: dateValue,
});

export const qcInspectionSchema = z.object({
  id: requiredText,
  tenantId: requiredText,
  auditId: requiredText,
  inspectionDate: dateValue,
  inspectorName: requiredText,
  scope: optionalText,
  findings: optionalText,
  correctiveActions: optionalText,
  reviewAreas: z.array(reviewAreaSchema),
  status: z.enum(inspectionStatuses),
  closedAt: dateValue.nullable(),
  createdAt: dateValue,
  updatedAt: dateValue,
});

// ---------------------------------------------------------------------------
// Operations

export interface MonitoringOperations {
  /** Newest created first. */
  listQualityEvaluations(): Promise<QualityEvaluation[]>;
  /** A new draft; a second evaluation with the same label is not refused here. */
  createQualityEvaluation(input: QualityEvaluationInput): Promise<QualityEvaluation>;
  /** Concludes and signs a draft, freezing the register and storing its content digest; fails when already signed or missing. */
  signQualityEvaluation(id: string, signature: EvaluationSignature): Promise<QualityEvaluation>;
  /** Deletes a draft and its deficiencies; refuses a signed evaluation and an unknown id. */
  deleteQualityEvaluation(id: string): Promise<void>;
  /** One evaluation's deficiencies, or all, in the order they were recorded. */
  listQualityDeficiencies(evaluationId?: string): Promise<QualityDeficiency[]>;
  /** Refused once the evaluation is signed. */
  createQualityDeficiency(input: QualityDeficiencyInput): Promise<QualityDeficiency>;
  /** Stamps today as the remediation date unless one is set; allowed after signing. */
  closeQualityDeficiency(id: string): Promise<QualityDeficiency>;
  /** Clears the remediation date; allowed after signing. */
  reopenQualityDeficiency(id: string): Promise<QualityDeficiency>;
  /** Refused once the evaluation is signed; an unknown id deletes nothing. */
  deleteQualityDeficiency(id: string): Promise<void>;
  /** Latest review date first. */
  listPeerReviews(): Promise<PeerReview[]>;
  createPeerReview(input: PeerReviewInput): Promise<PeerReview>;
  updatePeerReview(id: string, patch: PeerReviewPatch): Promise<PeerReview>;
  deletePeerReview(id: string): Promise<void>;
  /** Latest inspection date first. */
  listInspections(): Promise<QcInspection[]>;
  createInspection(input: QcInspectionInput): Promise<QcInspection>;
  updateInspection(id: string, patch: QcInspectionPatch): Promise<QcInspection>;
  deleteInspection(id: string): Promise<void>;
}
