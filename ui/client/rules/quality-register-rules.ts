// What both data clients do alike for the quality register, policies, plan
// and committee: the fields each patch may write, in their fixed order, the
// calendar year as stored dates count it, and how a response reads back.
import type {
  CommitteeCommunicationPatch,
  CommitteeMemberPatch,
  QmPolicyPatch,
  QualityObjectivePatch,
  QualityPlanItemPatch,
  QualityResponse,
  QualityResponsePatch,
  QualityRiskPatch,
} from '../records/quality';

export const objectivePatchFields = ['component', 'text', 'sortOrder'] as const satisfies readonly (keyof QualityObjectivePatch)[];
export const riskPatchFields = ['description', 'likelihood', 'impact'] as const satisfies readonly (keyof QualityRiskPatch)[];
export const responsePatchFields = ['description'] as const satisfies readonly (keyof QualityResponsePatch)[];
export const policyPatchFields = ['component', 'title', 'body'] as const satisfies readonly (keyof QmPolicyPatch)[];
export const planPatchFields = ['activity', 'category', 'owner', 'targetDate', 'completedOn', 'note'] as const satisfies readonly (keyof QualityPlanItemPatch)[];
export const memberPatchFields = ['name', 'role', 'termStart', 'termEnd', 'note'] as const satisfies readonly (keyof CommitteeMemberPatch)[];
export const commPatchFields = ['commDate', 'type', 'subject', 'method', 'note'] as const satisfies readonly (keyof CommitteeCommunicationPatch)[];

/** 1 January of the year as stored dates begin, e.g. 2026-01-01. */
export function yearStartText(year: number): string {
  return `${String(year).padStart(4, '0')}-01-01`;
}

/**
 * A date of the year as the database counts it: its stored text from 1 January
 * up to, not including, the next 1 January. The preview's year lists and the
 * home page's yearly counts use this, so they agree with the database's.
 */
export function isDatedInYear(date: Date, year: number): boolean {
  const stored = date.toISOString();
  return stored >= yearStartText(year) && stored < yearStartText(year + 1);
}

/** A response as it reads back: no owner key rather than null, so a frozen register snapshot carries no empty key. */
export function responseAsRead(stored: {
  id: string;
  riskId: string;
  description: string;
  ownerUserId?: string | null;
}): QualityResponse {
  const response: QualityResponse = { id: stored.id, riskId: stored.riskId, description: stored.description };
  if (stored.ownerUserId !== null && stored.ownerUserId !== undefined) response.ownerUserId = stored.ownerUserId;
  return response;
}
