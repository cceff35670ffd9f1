// Everything the home page reads, read together; any failed read fails the whole.
import type { DataClient } from '../../client/data-client';
import type { AppSettings } from '../../client/records/settings';
import type { Engagement, EngagementStaffing, IndependenceAffirmation, IndependenceAssessment } from '../../client/records/engagements';
import type { Finding } from '../../client/records/findings';
import type { PeerReview, QcInspection, QualityDeficiency, QualityEvaluation } from '../../client/records/monitoring';
import type {
  CommitteeCommunication,
  CommitteeMember,
  QmPolicy,
  QualityObjective,
  QualityPlanItem,
  QualityResponse,
  QualityRisk,
} from '../../client/records/quality';
import { cpeEventsByStaff, type CpeEvent, type Staff } from '../../client/records/staff';

export interface DashboardData {
  settings: AppSettings;
  engagements: Engagement[];
  assessments: IndependenceAssessment[];
  findings: Finding[];
  staff: Staff[];
  /** Each person's CPE entries, by staff id. */
  cpe: Map<string, CpeEvent[]>;
  objectives: QualityObjective[];
  risks: QualityRisk[];
  responses: QualityResponse[];
  peerReviews: PeerReview[];
  inspections: QcInspection[];
  evaluations: QualityEvaluation[];
  deficiencies: QualityDeficiency[];
  policies: QmPolicy[];
  affirmations: IndependenceAffirmation[];
  staffing: EngagementStaffing[];
  planItems: QualityPlanItem[];
  members: CommitteeMember[];
  communications: CommitteeCommunication[];
}

export async function loadDashboard(client: DataClient): Promise<DashboardData> {
  const [
    settings,
    engagements,
    assessments,
    findings,
    staff,
    objectives,
    risks,
    responses,
    peerReviews,
    inspections,
    evaluations,
    deficiencies,
    policies,
    affirmations,
    staffing,
    planItems,
    members,
    communications,
    everyonesCpe,
  ] = await Promise.all([
    client.getSettings(),
    client.listEngagements(),
    client.listIndependence(),
    client.listFindings(),
    client.listStaff(),
    client.listQualityObjectives(),
    client.listQualityRisks(),
    client.listQualityResponses(),
    client.listPeerReviews(),
    client.listInspections(),
    client.listQualityEvaluations(),
    client.listQualityDeficiencies(),
    client.listQmPolicies(),
    client.listIndependenceAffirmations(),
    client.listEngagementStaff(),
    client.listQualityPlanItems(),
    client.listCommitteeMembers(),
    client.listCommitteeComms(),
    // Everyone's entries in one read, beside the others: one per person is hundreds of round trips in a large shop.
    client.listCpeEvents(),
  ]);
  const byStaff = cpeEventsByStaff(everyonesCpe);
  const cpe = new Map(staff.map((person) => [person.id, byStaff.get(person.id) ?? []]));
  return {
    settings,
    engagements,
    assessments,
    findings,
    staff,
    cpe,
    objectives,
    risks,
    responses,
    peerReviews,
    inspections,
    evaluations,
    deficiencies,
    policies,
    affirmations,
    staffing,
    planItems,
    members,
    communications,
  };
}
