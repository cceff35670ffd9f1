// The organisation-wide records of the system of quality management: the
// risk register (objectives, risks, responses), the written policies, the
// annual quality plan and the governance committee. None is validated on
// reading; each row is mapped field by field.
import type {
  CommunicationType,
  PlanCategory,
  RiskLevel,
  SqmComponent,
} from '../conventions/value-sets';

export interface QualityObjective {
  id: string;
  tenantId: string;
  component: SqmComponent;
  /** The starter-pack code, such as "RAP-1"; null for objectives the user wrote. */
  code: string | null;
  text: string;
  sortOrder: number;
}

export interface QualityObjectiveInput {
  component: SqmComponent;
  text: string;
  code?: string | null;
  /** Left out: after every objective already in the register. */
  sortOrder?: number;
}

/** The code is the starter row's stable key and cannot be changed. */
export interface QualityObjectivePatch {
  component?: SqmComponent;
  text?: string;
  sortOrder?: number;
}

export interface QualityRisk {
  id: string;
  objectiveId: string;
  description: string;
  likelihood: RiskLevel;
  impact: RiskLevel;
}

export interface QualityRiskInput {
  objectiveId: string;
  description: string;
  likelihood: RiskLevel;
  impact: RiskLevel;
}

export interface QualityRiskPatch {
  description?: string;
  likelihood?: RiskLevel;
  impact?: RiskLevel;
}

export interface QualityResponse {
  id: string;
  riskId: string;
  description: string;
  /** Absent (not null) when the response has no owner. */
  ownerUserId?: string;
}

export interface QualityResponseInput {
  riskId: string;
  description: string;
  ownerUserId?: string | null;
}

export interface QualityResponsePatch {
  description?: string;
}

export interface QmPolicy {
  id: string;
  tenantId: string;
  component: SqmComponent;
  /** The starter-pack code, such as "POL-RAP"; null for policies the user wrote. */
  code: string | null;
  title: string;
  body: string;
  sortOrder: number;
  /** The last annual review; null until first marked reviewed. */
  lastReviewedAt: Date | null;
  updatedAt: Date;
}

export interface QmPolicyInput {
  component: SqmComponent;
  title: string;
  body: string;
  code?: string | null;
  /** Left out: after every policy already stored. */
  sortOrder?: number;
}

export interface QmPolicyPatch {
  component?: SqmComponent;
  title?: string;
  body?: string;
}

export interface QualityPlanItem {
  id: string;
  tenantId: string;
  year: number;
  activity: string;
  category: PlanCategory;
  /** The starter-pack code, such as "QP-EVAL", unique within a year; null for activities the user added. */
  code: string | null;
  owner: string | null;
  targetDate: Date;
  /** The day the activity was performed; null while open. */
  completedOn: Date | null;
  note: string | null;
}

export interface QualityPlanItemInput {
  year: number;
  activity: string;
  category: PlanCategory;
  targetDate: Date;
  code?: string | null;
  owner?: string | null;
}

/** The year and code cannot be changed. `completedOn` marks the item performed; null reopens it. */
export interface QualityPlanItemPatch {
  activity?: string;
  category?: PlanCategory;
  owner?: string | null;
  targetDate?: Date;
  completedOn?: Date | null;
  note?: string | null;
}

export interface CommitteeMember {
  id: string;
  tenantId: string;
  name: string;
  /** Such as chair or member. */
  role: string | null;
  termStart: Date | null;
  termEnd: Date | null;
  note: string | null;
}

export interface CommitteeMemberInput {
  name: string;
  role?: string | null;
  termStart?: Date | null;
  termEnd?: Date | null;
  note?: string | null;
}

export interface CommitteeMemberPatch {
  name?: string;
  role?: string | null;
  termStart?: Date | null;
  termEnd?: Date | null;
  note?: string | null;
}

export interface CommitteeCommunication {
  id: string;
  tenantId: string;
  commDate: Date;
  type: CommunicationType;
  /** What was communicated. */
  subject: string;
  /** How, such as a meeting or a memo. */
  method: string | null;
  note: string | null;
}

export interface CommitteeCommunicationInput {
  commDate: Date;
  type: CommunicationType;
  subject: string;
  method?: string | null;
  note?: string | null;
}

export interface CommitteeCommunicationPatch {
  commDate?: Date;
  type?: CommunicationType;
  subject?: string;
  method?: string | null;
  note?: string | null;
}

export interface SeedResult {
  /** Pack rows inserted. */
  added: number;
  /** Pack rows already present: the pack size minus `added`. */
  skippedExisting: number;
}

export interface QualityRegisterOperations {
  /** Ordered by sort order, then code (a null code first). */
  listQualityObjectives(): Promise<QualityObjective[]>;
  /** The risks of one objective, or all, in insertion order. */
  listQualityRisks(objectiveId?: string): Promise<QualityRisk[]>;
  /** The responses of one risk, or all, in insertion order. */
  listQualityResponses(riskId?: string): Promise<QualityResponse[]>;
  createQualityObjective(input: QualityObjectiveInput): Promise<QualityObjective>;
  updateQualityObjective(id: string, patch: QualityObjectivePatch): Promise<QualityObjective>;
  /** Its risks and their responses go with it. */
  deleteQualityObjective(id: string): Promise<void>;
  updateQualityRisk(id: string, patch: QualityRiskPatch): Promise<QualityRisk>;
  /** Its responses go with it. */
  deleteQualityRisk(id: string): Promise<void>;
  updateQualityResponse(id: string, patch: QualityResponsePatch): Promise<QualityResponse>;
  deleteQualityResponse(id: string): Promise<void>;
  /** Adds the starter objectives whose code is missing, after every existing objective. */
  seedQmgStarterPack(): Promise<SeedResult>;
  createQualityRisk(input: QualityRiskInput): Promise<QualityRisk>;
  createQualityResponse(input: QualityResponseInput): Promise<QualityResponse>;

  /** Ordered by sort order, then code (a null code first). */
  listQmPolicies(): Promise<QmPolicy[]>;
  createQmPolicy(input: QmPolicyInput): Promise<QmPolicy>;
  updateQmPolicy(id: string, patch: QmPolicyPatch): Promise<QmPolicy>;
  /** Records today's annual review. */
  markQmPolicyReviewed(id: string): Promise<QmPolicy>;
  deleteQmPolicy(id: string): Promise<void>;
  /** Adds the starter policies whose code is missing, after every existing policy. */
  seedQmPolicyPack(): Promise<SeedResult>;

  /** The standing roster, ordered by name. */
  listCommitteeMembers(): Promise<CommitteeMember[]>;
  createCommitteeMember(input: CommitteeMemberInput): Promise<CommitteeMember>;
  updateCommitteeMember(id: string, patch: CommitteeMemberPatch): Promise<CommitteeMember>;
  deleteCommitteeMember(id: string): Promise<void>;
  /** The communications dated in one calendar year, or all; newest first. */
  listCommitteeComms(year?: number): Promise<CommitteeCommunication[]>;
  createCommitteeComm(input: CommitteeCommunicationInput): Promise<CommitteeCommunication>;
  updateCommitteeComm(id: string, patch: CommitteeCommunicationPatch): Promise<CommitteeCommunication>;
  deleteCommitteeComm(id: string): Promise<void>;

  /** The items of one plan year, or all; ordered by target date, then activity. */
  listQualityPlanItems(year?: number): Promise<QualityPlanItem[]>;
  createQualityPlanItem(input: QualityPlanItemInput): Promise<QualityPlanItem>;
  updateQualityPlanItem(id: string, patch: QualityPlanItemPatch): Promise<QualityPlanItem>;
  deleteQualityPlanItem(id: string): Promise<void>;
  /** Adds the year plan's missing rows to the given year, dated in that year. */
  seedQualityPlanStarter(year: number): Promise<SeedResult>;
}
