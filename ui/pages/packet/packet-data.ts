// Everything the packet reads, read together; any failed read fails the whole
// so a partial packet is never shown as whole. CPE comes as minutes summed by
// person, year and category for every year, since the window follows the
// period typed; findings as the lines the packet prints.
import type { DataClient } from '../../client/data-client';
import type { PacketData } from './packet-rules';
import { cpeFiguresByStaff } from '../../client/records/staff';

export async function loadPacket(client: DataClient): Promise<PacketData> {
  const [
    everyonesCpe,
    findings,
    staff,
    engagements,
    assessments,
    objectives,
    risks,
    responses,
    policies,
    affirmations,
    staffing,
    planItems,
    members,
    communications,
    peerReviews,
    inspections,
    settings,
    attachments,
  ] = await Promise.all([
    // The two slowest reads first, so they are not queued behind the small ones.
    client.listCpeFigures(),
    client.listFindingSummaries(),
    client.listStaff(),
    client.listEngagements(),
    client.listIndependence(),
    client.listQualityObjectives(),
    client.listQualityRisks(),
    client.listQualityResponses(),
    client.listQmPolicies(),
    client.listIndependenceAffirmations(),
    client.listEngagementStaff(),
    client.listQualityPlanItems(),
    client.listCommitteeMembers(),
    client.listCommitteeComms(),
    client.listPeerReviews(),
    client.listInspections(),
    client.getSettings(),
    client.listAttachments(),
  ]);
  // Every CPE entry is a large read in a big shop: only when a certificate is attached to one.
  const has = (table: string) => attachments.some((attachment) => attachment.recordTable === table);
  const [cpeEntries, evaluations] = await Promise.all([
    has('cpe_event') ? client.listCpeEvents() : [],
    // Their frozen registers make evaluations a heavier read than their few rows suggest.
    has('quality_evaluation') ? client.listQualityEvaluations() : [],
  ]);
  const byStaff = cpeFiguresByStaff(everyonesCpe);
  const cpe = new Map(staff.map((person) => [person.id, byStaff.get(person.id) ?? []]));
  return {
    settings,
    staff,
    cpe,
    engagements,
    assessments,
    objectives,
    risks,
    responses,
    policies,
    affirmations,
    staffing,
    planItems,
    members,
    communications,
    findings,
    peerReviews,
    inspections,
    attachments,
    cpeEntries,
    evaluations,
  };
}
