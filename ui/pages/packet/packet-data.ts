// Everything the packet reads, read together; any failed read, one person's
// CPE entries included, fails the whole so a partial packet is never shown as whole.
import type { DataClient } from '../../client/data-client';
import type { PacketData } from './packet-rules';
import { cpeEventsByStaff } from '../../client/records/staff';

export async function loadPacket(client: DataClient): Promise<PacketData> {
  const [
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
    findings,
    peerReviews,
    inspections,
    settings,
  ] = await Promise.all([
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
    client.listFindings(),
    client.listPeerReviews(),
    client.listInspections(),
    client.getSettings(),
  ]);
  // Everyone's entries in one read: one per person is hundreds of round trips in a large shop.
  const byStaff = cpeEventsByStaff(await client.listCpeEvents());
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
  };
}
