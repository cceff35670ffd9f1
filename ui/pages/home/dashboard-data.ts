// Everything the home page reads for one audit year, read together; any
// failed read fails the whole. Where the page only counts, it reads figures
// (CPE minutes by person, year and category; the year's findings by status
// and due date; how many objectives, risks, responses and members) instead
// of every record, and the rules count from those.
import type { DataClient } from '../../client/data-client';
import type { AppSettings } from '../../client/records/settings';
import type { Engagement, EngagementStaffing, IndependenceAffirmation, IndependenceAssessment } from '../../client/records/engagements';
import type { FindingCount } from '../../client/records/findings';
import type { PeerReview, QcInspection, QualityDeficiency, QualityEvaluation } from '../../client/records/monitoring';
import type { CommitteeCommunication, QmPolicy, QualityPlanItem } from '../../client/records/quality';
import type { RecordCounts } from '../../client/records/counts';
import { cpeFiguresByStaff, type Staff } from '../../client/records/staff';
import type { CpeEntryFigures } from '../../client/rules/cpe-standing';

export interface DashboardData {
  /** The audit year the figures below were read for. */
  year: number;
  settings: AppSettings;
  /** The year's engagements. */
  engagements: Engagement[];
  /** How many engagements (of any year), objectives, risks, responses and committee members there are. */
  counts: RecordCounts;
  assessments: IndependenceAssessment[];
  /** The findings on the year's engagements, counted by status and due date. */
  findingCounts: FindingCount[];
  staff: Staff[];
  /** Each person's CPE minutes of the year and the year before, by staff id. */
  cpe: Map<string, CpeEntryFigures[]>;
  peerReviews: PeerReview[];
  inspections: QcInspection[];
  evaluations: QualityEvaluation[];
  deficiencies: QualityDeficiency[];
  policies: QmPolicy[];
  affirmations: IndependenceAffirmation[];
  staffing: EngagementStaffing[];
  planItems: QualityPlanItem[];
  communications: CommitteeCommunication[];
}

export async function loadDashboard(client: DataClient, year: number): Promise<DashboardData> {
  const [
    everyonesCpe,
    settings,
    engagements,
    assessments,
    findingCounts,
    staff,
    counts,
    peerReviews,
    inspections,
    evaluations,
    deficiencies,
    policies,
    affirmations,
    staffing,
    planItems,
    communications,
  ] = await Promise.all([
    // Sent first: the slowest read, summing the window's entries. Only the
    // window's two years: the count under the yearly minimum looks at no other.
    client.listCpeFigures({ first: year - 1, last: year }),
    client.getSettings(),
    client.listEngagements(year),
    client.listIndependence(),
    client.countFindings(year),
    client.listStaff(),
    client.countRecords(),
    client.listPeerReviews(),
    client.listInspections(),
    client.listQualityEvaluations(),
    client.listQualityDeficiencies(),
    client.listQmPolicies(),
    client.listIndependenceAffirmations(),
    client.listEngagementStaff(),
    client.listQualityPlanItems(),
    client.listCommitteeComms(),
  ]);
  const byStaff = cpeFiguresByStaff(everyonesCpe);
  const cpe = new Map(staff.map((person) => [person.id, byStaff.get(person.id) ?? []]));
  return {
    year,
    settings,
    engagements,
    assessments,
    findingCounts,
    staff,
    cpe,
    counts,
    peerReviews,
    inspections,
    evaluations,
    deficiencies,
    policies,
    affirmations,
    staffing,
    planItems,
    communications,
  };
}
