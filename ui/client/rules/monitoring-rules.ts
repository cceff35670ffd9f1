// What both data clients do alike for monitoring and evaluation records: the
// refusal messages, the candidates built before a write, and the frozen shape
// of a signed evaluation's register.
import { nowStamp, storedValue } from '../conventions/dates';
import { idPrefixes, newId, TENANT_ID } from '../conventions/ids';
import type { PeerReviewInput, PeerReviewPatch, QcInspectionInput, RegisterSnapshot, SnapshotResponse } from '../records/monitoring';
import type { QualityObjective, QualityResponse, QualityRisk } from '../records/quality';

export const PEER_REVIEW_KIND = 'peer review';
export const INSPECTION_KIND = 'inspection';

export const BASIS_REQUIRED = 'a written basis for the conclusion is required';
export const SIGNER_REQUIRED = 'the signer name is required';
export const ALREADY_SIGNED = 'evaluation is already signed (or was not found)';
export const SIGNED_CANNOT_BE_DELETED = 'signed evaluations cannot be deleted';
export const NO_DEFICIENCIES_ADDED_WHEN_SIGNED = 'cannot add deficiencies to a signed evaluation';
export const NO_DEFICIENCIES_REMOVED_WHEN_SIGNED = 'cannot remove deficiencies from a signed evaluation';

export const isBlank = (text: string | null | undefined): boolean => (text ?? '').trim() === '';


/** The fields a peer-review patch may write, in their fixed order. */
export const peerReviewPatchFields = ['reviewingOrg', 'reviewDate', 'rating', 'scope', 'notes', 'reportUrl'] as const satisfies readonly (keyof PeerReviewPatch)[];

/** The patch in stored form, under the record's field names. */
export type StoredPeerReviewPatch = { [Field in keyof PeerReviewPatch]?: unknown };

/** The present fields of a patch in stored form; undefined means left out. */
export function storedPeerReviewPatch(patch: PeerReviewPatch): StoredPeerReviewPatch {
  const stored: StoredPeerReviewPatch = {};
  for (const field of peerReviewPatchFields) {
    const value = patch[field];
    if (value !== undefined) stored[field] = storedValue(value);
  }
  return stored;
}

/** A new peer review as it will be stored: fresh id and stamps, optional texts as null. */
export function newPeerReviewCandidate(input: PeerReviewInput) {
  const now = nowStamp();
  return {
    id: newId(idPrefixes.peerReview),
    tenantId: TENANT_ID,
    reviewingOrg: input.reviewingOrg,
    reviewDate: storedValue(input.reviewDate),
    rating: input.rating,
    scope: input.scope ?? null,
    notes: input.notes ?? null,
    reportUrl: input.reportUrl ?? null,
    createdAt: now,
    updatedAt: now,
  };
}

/** The inspection fields an update may change that the read rules cover. */
export const inspectionCheckedFields = ['inspectionDate', 'inspectorName', 'scope', 'findings', 'correctiveActions', 'reviewAreas', 'status'] as const;

/** A new inspection as it will be stored: open, fresh id and stamps, optional texts as null. */
export function newInspectionCandidate(input: QcInspectionInput) {
  const now = nowStamp();
  return {
    id: newId(idPrefixes.qcInspection),
    tenantId: TENANT_ID,
    auditId: input.auditId,
    inspectionDate: storedValue(input.inspectionDate),
    inspectorName: input.inspectorName,
    scope: input.scope ?? null,
    findings: input.findings ?? null,
    correctiveActions: input.correctiveActions ?? null,
    reviewAreas: input.reviewAreas ?? [],
    status: 'Open',
    closedAt: null,
    createdAt: now,
    updatedAt: now,
  };
}

/** The register in the frozen shape: fixed keys in a fixed order, and no owner key for a response without one. */
export function registerSnapshot(
  objectives: readonly QualityObjective[],
  risks: readonly QualityRisk[],
  responses: readonly QualityResponse[],
): RegisterSnapshot {
  return {
    objectives: objectives.map((o) => ({
      id: o.id,
      tenantId: o.tenantId,
      component: o.component,
      code: o.code ?? null,
      text: o.text,
      sortOrder: o.sortOrder,
    })),
    risks: risks.map((r) => ({
      id: r.id,
      objectiveId: r.objectiveId,
      description: r.description,
      likelihood: r.likelihood,
      impact: r.impact,
    })),
    responses: responses.map((x) => {
      const response: SnapshotResponse = { id: x.id, riskId: x.riskId, description: x.description };
      if (x.ownerUserId !== undefined && x.ownerUserId !== null) response.ownerUserId = x.ownerUserId;
      return response;
    }),
  };
}

