// Every stored enumeration, with its values in the order pages offer them.

export const engagementStatuses = ['Planned', 'Active', 'Closed', 'Cancelled'] as const;
export const engagementCategories = [
  'PerformanceAudit',
  'FinancialAudit',
  'AttestationEngagement',
  'NonGagasEngagement',
] as const;
export const cpeCategories = ['Government', 'General', 'Other'] as const;
/** Which CPE requirement the organisation's policy applies to a person; "Full" unless set. */
export const cpeBases = ['Full', 'GovernmentOnly', 'NotSubject'] as const;
export const threatKeys = [
  'SelfInterest',
  'SelfReview',
  'Bias',
  'Familiarity',
  'UndueInfluence',
  'ManagementParticipation',
  'Structural',
] as const;
/** How every page names a threat: the assessment editor, and a refused record's message. */
export const threatLabels: Readonly<Record<(typeof threatKeys)[number], string>> = {
  SelfInterest: 'Self-Interest',
  SelfReview: 'Self-Review',
  Bias: 'Bias',
  Familiarity: 'Familiarity',
  UndueInfluence: 'Undue Influence',
  ManagementParticipation: 'Management Participation',
  Structural: 'Structural',
};
export const assessmentStatuses = ['Draft', 'Completed', 'Reassessed'] as const;
export const determinations = ['Independent', 'IndependentWithSafeguards', 'NotIndependent'] as const;
export const findingSeverities = ['Low', 'Medium', 'High', 'Critical'] as const;
export const findingStatuses = ['Draft', 'Open', 'InRemediation', 'Remediated', 'Closed', 'Cancelled'] as const;
export const findingFrameworks = ['IIA', 'GAGAS'] as const;
export const sqmComponentKeys = [
  'RiskAssessmentProcess',
  'GovernanceLeadership',
  'EthicsIndependence',
  'AcceptanceContinuance',
  'EngagementPerformance',
  'Resources',
  'InformationCommunication',
  'MonitoringRemediation',
] as const;
export const riskLevels = ['Low', 'Medium', 'High'] as const;
export const planCategories = ['Independence', 'CPE', 'Policies', 'Monitoring', 'Peer review', 'Evaluation', 'Other'] as const;
export const communicationTypes = [
  'Audit plan',
  'Engagement results',
  'QM evaluation',
  'Peer review results',
  'Independence matter',
  'Other',
] as const;
export const peerReviewRatings = ['Pass', 'PassWithDeficiencies', 'Fail'] as const;
export const inspectionStatuses = ['Open', 'Closed'] as const;
export const reviewAreaResults = ['Satisfactory', 'Concern', 'NotApplicable'] as const;
export const evaluationStatuses = ['Draft', 'Signed'] as const;
export const evaluationConclusions = ['Achieves', 'AchievesExceptFor', 'DoesNotAchieve'] as const;
export const deficiencySeverities = ['Deficiency', 'SevereDeficiency'] as const;
export const themePreferences = ['light', 'dark', 'system'] as const;

export type EngagementStatus = (typeof engagementStatuses)[number];
export type EngagementCategory = (typeof engagementCategories)[number];
export type CpeCategory = (typeof cpeCategories)[number];
export type CpeBasis = (typeof cpeBases)[number];
export type ThreatKey = (typeof threatKeys)[number];
export type AssessmentStatus = (typeof assessmentStatuses)[number];
export type Determination = (typeof determinations)[number];
export type FindingSeverity = (typeof findingSeverities)[number];
export type FindingStatus = (typeof findingStatuses)[number];
export type FindingFramework = (typeof findingFrameworks)[number];
export type SqmComponent = (typeof sqmComponentKeys)[number];
export type RiskLevel = (typeof riskLevels)[number];
export type PlanCategory = (typeof planCategories)[number];
export type CommunicationType = (typeof communicationTypes)[number];
export type PeerReviewRating = (typeof peerReviewRatings)[number];
export type InspectionStatus = (typeof inspectionStatuses)[number];
export type ReviewAreaResult = (typeof reviewAreaResults)[number];
export type EvaluationStatus = (typeof evaluationStatuses)[number];
export type EvaluationConclusion = (typeof evaluationConclusions)[number];
export type DeficiencySeverity = (typeof deficiencySeverities)[number];
export type ThemePreference = (typeof themePreferences)[number];
