// The home page's figures for one audit year, from what the page loaded. Each
// figure is counted by the rule of the page it summarises (ui/client/rules),
// never by a copy of it, so the home page and that page always agree.
import { isGagasCategory } from '../../client/records/engagements';
import { isResolvedFindingStatus, type FindingCount } from '../../client/records/findings';
import type { QualityEvaluation } from '../../client/records/monitoring';
import { isActive } from '../../client/rules/active-staff';
import { countUnderYearlyMinimum } from '../../client/rules/cpe-standing';
import { evaluationOfYear, openSignedDeficiencies } from '../../client/rules/evaluation-standing';
import { affirmationsToCollect, assessmentOf, isAssessed } from '../../client/rules/independence-standing';
import { peerReviewDueStatus, type PeerReviewDueStatus } from '../../client/rules/peer-review-due';
import { planState } from '../../client/rules/plan-state';
import { isReviewed } from '../../client/rules/policy-review';
import { isDatedInYear } from '../../client/rules/quality-register-rules';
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
 * The figures of the audit year the data was read for. `today` is the local
 * calendar date as UTC midnight; `clock` is the local clock (for the current
 * calendar year and the CPE years that have ended).
 */
export function dashboardFigures(data: DashboardData, today: Date, clock: Date = new Date()): DashboardFigures {
  const year = data.year;
  const yearEngagements = data.engagements.filter((engagement) => engagement.year === year);
  const gagas = yearEngagements.filter((engagement) => isGagasCategory(engagement.category));
  const gagasIds = new Set(gagas.map((engagement) => engagement.id));
  const gagasAssessments = gagas.map((engagement) => assessmentOf(engagement.id, data.assessments));
  const countOf = (holds: (counted: FindingCount) => boolean): number =>
    data.findingCounts.reduce((sum, counted) => (holds(counted) ? sum + counted.count : sum), 0);
  const plan = data.planItems.filter((item) => item.year === year);
  const planStates = plan.map((item) => planState(item, today));
  const people = data.staff.map((person) => ({ separationDate: person.separationDate, setting: person, entries: data.cpe.get(person.id) ?? [] }));
  return {
    year,
    yearEngagements: yearEngagements.length,
    activeEngagements: yearEngagements.filter((engagement) => engagement.status === 'Active').length,
    gagasEngagements: gagas.length,
    assessed: gagasAssessments.filter(isAssessed).length,
    notIndependent: gagasAssessments.filter((assessment) => assessment?.determination === 'NotIndependent').length,
    openFindings: countOf((counted) => !isResolvedFindingStatus(counted.status)),
    overdueFindings: countOf((counted) => counted.isOverdue),
    activeStaff: data.staff.filter(isActive).length,
    cpeShort: countUnderYearlyMinimum(people, year, clock),
    peerReview: peerReviewDueStatus(data.peerReviews, today),
    openInspections: data.inspections.filter((inspection) => inspection.status === 'Open').length,
    evaluation: evaluationOfYear(data.evaluations, year),
    openDeficiencies: openSignedDeficiencies(data.evaluations, data.deficiencies).length,
    // A year still to come asks nobody for an affirmation yet.
    missingAffirmations: year > clock.getFullYear() ? 0 : affirmationsToCollect(data.staff, data.affirmations, year).length,
    objectives: data.counts.qualityObjectives,
    risks: data.counts.qualityRisks,
    responses: data.counts.qualityResponses,
    policies: data.policies.length,
    reviewedPolicies: data.policies.filter(isReviewed).length,
    outstandingStatements: data.staffing.filter((member) => gagasIds.has(member.engagementId) && member.signedOn === null).length,
    planTotal: plan.length,
    planDone: planStates.filter((state) => state === 'done').length,
    planLate: planStates.filter((state) => state === 'late').length,
    communications: data.communications.filter((communication) => isDatedInYear(communication.commDate, year)).length,
    members: data.counts.committeeMembers,
    anyEngagement: data.counts.engagements > 0,
  };
}
