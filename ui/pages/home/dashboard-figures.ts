// The home page's figures for one audit year, from what the page loaded.
import { isGagasCategory } from '../../client/records/engagements';
import { isResolvedFindingStatus } from '../../client/records/findings';
import { isUnderYearlyMinimum, cpeStanding } from '../../client/rules/cpe-standing';
import { peerReviewDueStatus, type PeerReviewDueStatus } from '../../client/rules/peer-review-due';
import type { QualityEvaluation } from '../../client/records/monitoring';
import type { DashboardData } from './dashboard-data';

export interface DashboardFigures {
  year: number;
  yearEngagements: number;
  activeEngagements: number;
  gagasEngagements: number;
  assessed: number;
  notIndependent: number;
  openFindings: number;
  overdueFindings: number;
  activeStaff: number;
  cpeShort: number;
  peerReview: PeerReviewDueStatus;
  openInspections: number;
  evaluation: QualityEvaluation | undefined;
  openDeficiencies: number;
  missingAffirmations: number;
  objectives: number;
  risks: number;
  responses: number;
  policies: number;
  reviewedPolicies: number;
  outstandingStatements: number;
  planTotal: number;
  planDone: number;
  planLate: number;
  communications: number;
  members: number;
  anyEngagement: boolean;
}

/**
 * `today` is the local calendar date as UTC midnight; `clock` is the local
 * clock (for the current calendar year and the CPE years that have ended).
 */
export function dashboardFigures(data: DashboardData, year: number, today: Date, clock: Date = new Date()): DashboardFigures {
  const yearEngagements = data.engagements.filter((engagement) => engagement.year === year);
  const yearIds = new Set(yearEngagements.map((engagement) => engagement.id));
  const gagas = yearEngagements.filter((engagement) => isGagasCategory(engagement.category));
  const gagasIds = new Set(gagas.map((engagement) => engagement.id));
  const completedFor = new Set(data.assessments.filter((a) => a.status === 'Completed').map((a) => a.auditId));
  const notIndependentFor = new Set(data.assessments.filter((a) => a.determination === 'NotIndependent').map((a) => a.auditId));
  const yearFindings = data.findings.filter((finding) => finding.auditId !== null && yearIds.has(finding.auditId));
  const active = data.staff.filter((person) => person.separationDate === null);
  const signedIds = new Set(data.evaluations.filter((evaluation) => evaluation.status === 'Signed').map((evaluation) => evaluation.id));
  const affirmed = new Set(data.affirmations.filter((affirmation) => affirmation.year === year).map((affirmation) => affirmation.staffId));
  const plan = data.planItems.filter((item) => item.year === year);
  const done = plan.filter((item) => item.completedOn !== null);
  return {
    year,
    yearEngagements: yearEngagements.length,
    activeEngagements: yearEngagements.filter((engagement) => engagement.status === 'Active').length,
    gagasEngagements: gagas.length,
    assessed: gagas.filter((engagement) => completedFor.has(engagement.id)).length,
    notIndependent: gagas.filter((engagement) => notIndependentFor.has(engagement.id)).length,
    openFindings: yearFindings.filter((finding) => !isResolvedFindingStatus(finding.status)).length,
    overdueFindings: yearFindings.filter((finding) => finding.isOverdue).length,
    activeStaff: active.length,
    cpeShort: active.filter((person) => isUnderYearlyMinimum(cpeStanding(data.cpe.get(person.id) ?? [], year, clock))).length,
    peerReview: peerReviewDueStatus(data.peerReviews, today),
    openInspections: data.inspections.filter((inspection) => inspection.status === 'Open').length,
    evaluation: data.evaluations.find((evaluation) => evaluation.periodLabel === `FY${year}`),
    openDeficiencies: data.deficiencies.filter((deficiency) => signedIds.has(deficiency.evaluationId) && deficiency.remediatedAt === null)
      .length,
    // A year still to come asks nobody for an affirmation yet.
    missingAffirmations: year > clock.getFullYear() ? 0 : active.filter((person) => !affirmed.has(person.id)).length,
    objectives: data.objectives.length,
    risks: data.risks.length,
    responses: data.responses.length,
    policies: data.policies.length,
    reviewedPolicies: data.policies.filter((policy) => policy.lastReviewedAt !== null).length,
    outstandingStatements: data.staffing.filter((member) => gagasIds.has(member.engagementId) && member.signedOn === null).length,
    planTotal: plan.length,
    planDone: done.length,
    planLate: plan.filter((item) => item.completedOn === null && item.targetDate.getTime() < today.getTime()).length,
    communications: data.communications.filter((communication) => communication.commDate.getUTCFullYear() === year).length,
    members: data.members.length,
    anyEngagement: data.engagements.length > 0,
  };
}
