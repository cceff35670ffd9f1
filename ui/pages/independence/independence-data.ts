// The page's six lists, read together, and the views of one audit year that
// the cards are drawn from. A year change only re-filters what is loaded.
import type { DataClient } from '../../client/data-client';
import type {
  Engagement,
  EngagementStaffing,
  IndependenceAffirmation,
  IndependenceAssessment,
} from '../../client/records/engagements';
import type { Staff } from '../../client/records/staff';
import { isActive } from '../../client/rules/active-staff';
import {
  affirmationsOfYear,
  assessmentOf as firstAssessmentOf,
  type YearAffirmation,
} from '../../client/rules/independence-standing';

// Shared with the home page, which counts by the same rules.
export { isActive } from '../../client/rules/active-staff';
export { outstandingCount } from '../../client/rules/independence-standing';

export interface IndependenceData {
  /** By title. */
  engagements: Engagement[];
  /** Oldest first. */
  assessments: IndependenceAssessment[];
  /** By display name, separated people included. */
  staff: Staff[];
  /** Every year's. */
  affirmations: IndependenceAffirmation[];
  /** Every engagement's, in assignment order. */
  teams: EngagementStaffing[];
  organizationName: string;
}

export function emptyIndependenceData(): IndependenceData {
  return { engagements: [], assessments: [], staff: [], affirmations: [], teams: [], organizationName: '' };
}

export async function loadIndependenceData(client: DataClient): Promise<IndependenceData> {
  const [engagements, assessments, staff, affirmations, teams, settings] = await Promise.all([
    client.listEngagements(),
    client.listIndependence(),
    client.listStaff(),
    client.listIndependenceAffirmations(),
    client.listEngagementStaff(),
    client.getSettings(),
  ]);
  return { engagements, assessments, staff, affirmations, teams, organizationName: settings.organizationName };
}

export function engagementsOfYear(data: IndependenceData, year: number): Engagement[] {
  return data.engagements.filter((engagement) => engagement.year === year);
}

/** An engagement's assessment is the first one recorded for it. */
export function assessmentOf(data: IndependenceData, engagementId: string): IndependenceAssessment | undefined {
  return firstAssessmentOf(engagementId, data.assessments);
}

export function teamOf(data: IndependenceData, engagementId: string): EngagementStaffing[] {
  return data.teams.filter((row) => row.engagementId === engagementId);
}

/** Every engagement's team in one pass, in assignment order. */
export function teamsByEngagement(teams: readonly EngagementStaffing[]): Map<string, EngagementStaffing[]> {
  const byEngagement = new Map<string, EngagementStaffing[]>();
  for (const row of teams) {
    const team = byEngagement.get(row.engagementId);
    if (team) team.push(row);
    else byEngagement.set(row.engagementId, [row]);
  }
  return byEngagement;
}

/** The data with one assessment as stored now; every other record stays the same object. */
export function withAssessment(data: IndependenceData, stored: IndependenceAssessment): IndependenceData {
  return { ...data, assessments: data.assessments.map((assessment) => (assessment.id === stored.id ? stored : assessment)) };
}

export type AffirmationRow = YearAffirmation<Staff>;

/** One row per active person, in the list's name order, with their affirmation of the year if any. */
export function affirmationRows(data: IndependenceData, year: number): AffirmationRow[] {
  return affirmationsOfYear(data.staff, data.affirmations, year);
}

/** Active people not yet on the engagement's team, in name order. */
export function assignableStaff(staff: Staff[], team: EngagementStaffing[]): Staff[] {
  const onTeam = new Set(team.map((row) => row.staffId));
  return staff.filter((person) => isActive(person) && !onTeam.has(person.id));
}
