// Peer reviews, QC inspections, and the annual evaluation with its
// deficiencies, over the preview's in-memory lists. The same checks, refusals
// and lock rules as the database; the store's order stands in for created_at.
import { nowStamp, storedValue, todayDate } from '../conventions/dates';
import { idPrefixes, newId, TENANT_ID } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import { evidenceDigest } from '../evidence/evidence-digest';
import { deficiencyIdSet, signedReportContent, signWhileDeficienciesHold } from '../rules/signed-report';
import {
  ALREADY_SIGNED,
  BASIS_REQUIRED,
  INSPECTION_KIND,
  NO_DEFICIENCIES_ADDED_WHEN_SIGNED,
  NO_DEFICIENCIES_REMOVED_WHEN_SIGNED,
  PEER_REVIEW_KIND,
  SIGNED_CANNOT_BE_DELETED,
  SIGNER_REQUIRED,
  inspectionCheckedFields,
  isBlank,
  newInspectionCandidate,
  newPeerReviewCandidate,
  registerSnapshot,
  storedPeerReviewPatch,
} from '../rules/monitoring-rules';
import {
  peerReviewSchema,
  qcInspectionSchema,
  type MonitoringOperations,
  type PeerReview,
  type QcInspection,
  type QualityDeficiency,
  type QualityEvaluation,
  type RegisterSnapshot,
} from '../records/monitoring';
import { assignChanged, copy, FOREIGN_KEY_FAILED, removeWhere, type PreviewStore } from './preview-store';
import { qualityRegisterPreview } from './quality-register-preview';

const byDateDescending =
  <T>(date: (record: T) => Date) =>
  (a: T, b: T): number =>
    date(b).getTime() - date(a).getTime();

const stamp = (): Date => new Date(nowStamp());

export function monitoringPreview(store: PreviewStore): MonitoringOperations {
  const register = qualityRegisterPreview(store);
  const evaluationNotFound = (id: string) => new Error(`quality evaluation ${id} not found`);

  const findDeficiency = (id: string): QualityDeficiency => {
    const deficiency = store.deficiencies.find((d) => d.id === id);
    if (!deficiency) throw new Error(`quality deficiency ${id} not found`);
    return deficiency;
  };

  /** The register as its list operations return it, in the database's frozen shape. */
  const frozenRegister = async (): Promise<RegisterSnapshot> => {
    const [objectives, risks, responses] = await Promise.all([
      register.listQualityObjectives(),
      register.listQualityRisks(),
      register.listQualityResponses(),
    ]);
    // A JSON round trip, as the database stores it: nothing in it is shared with the live register.
    return JSON.parse(JSON.stringify(registerSnapshot(objectives, risks, responses))) as RegisterSnapshot;
  };

  return {
    // -- evaluations and deficiencies ---------------------------------------

    async listQualityEvaluations() {
      // Newest created first; the list holds them in the order they were created.
      return copy([...store.evaluations].reverse());
    },

    async createQualityEvaluation(input) {
      const evaluation: QualityEvaluation = {
        id: newId(idPrefixes.qualityEvaluation),
        tenantId: TENANT_ID,
        periodLabel: input.periodLabel,
        status: 'Draft',
        conclusion: null,
        conclusionBasis: null,
        signedByName: null,
        signedByTitle: null,
        signedAt: null,
        registerSnapshot: null,
        contentDigest: null,
      };
      store.evaluations.push(evaluation);
      return copy(evaluation);
    },

    async signQualityEvaluation(id, signature) {
      if (isBlank(signature.conclusionBasis)) throw new Error(BASIS_REQUIRED);
      if (isBlank(signature.signedByName)) throw new Error(SIGNER_REQUIRED);
      const signedAt = todayDate();
      const draftOf = (): QualityEvaluation => {
        const evaluation = store.evaluations.find((e) => e.id === id && e.status === 'Draft');
        if (!evaluation) throw new Error(ALREADY_SIGNED);
        return evaluation;
      };
      const deficienciesNow = () => store.deficiencies.filter((d) => d.evaluationId === id);
      const idsOf = (deficiencies: readonly QualityDeficiency[]) => deficiencyIdSet(deficiencies).join('\n');
      return signWhileDeficienciesHold(async () => {
        const { periodLabel } = draftOf();
        const snapshot = await frozenRegister();
        const deficiencies = copy(deficienciesNow());
        const contentDigest = await evidenceDigest(
          signedReportContent({ id, periodLabel, ...signature, signedAt, registerSnapshot: snapshot }, deficiencies),
        );
        // The draft test and the change follow each other with no wait between, so two signings cannot both
        // win; the deficiencies are compared again because others may have run while the digest was taken.
        const evaluation = draftOf();
        if (idsOf(deficienciesNow()) !== idsOf(deficiencies)) return undefined;
        Object.assign(evaluation, {
          status: 'Signed',
          conclusion: signature.conclusion,
          conclusionBasis: signature.conclusionBasis,
          signedByName: signature.signedByName,
          signedByTitle: signature.signedByTitle,
          signedAt,
          registerSnapshot: snapshot,
          contentDigest,
        } satisfies Partial<QualityEvaluation>);
        return copy(evaluation);
      });
    },

    async deleteQualityEvaluation(id) {
      const evaluation = store.evaluations.find((e) => e.id === id);
      if (!evaluation) throw evaluationNotFound(id);
      if (evaluation.status !== 'Draft') throw new Error(SIGNED_CANNOT_BE_DELETED);
      removeWhere(store.evaluations, (e) => e.id === id);
      removeWhere(store.deficiencies, (d) => d.evaluationId === id);
    },

    async listQualityDeficiencies(evaluationId) {
      // In the order of recording, which is the list's own order.
      const all = evaluationId === undefined || evaluationId === null;
      return copy(store.deficiencies.filter((d) => all || d.evaluationId === evaluationId));
    },

    async createQualityDeficiency(input) {
      const evaluation = store.evaluations.find((e) => e.id === input.evaluationId);
      if (!evaluation) throw evaluationNotFound(input.evaluationId);
      if (evaluation.status !== 'Draft') throw new Error(NO_DEFICIENCIES_ADDED_WHEN_SIGNED);
      const deficiency: QualityDeficiency = {
        id: newId(idPrefixes.qualityDeficiency),
        tenantId: TENANT_ID,
        evaluationId: input.evaluationId,
        component: input.component,
        severity: input.severity,
        description: input.description,
        rootCause: input.rootCause ?? null,
        remediation: input.remediation ?? null,
        remediatedAt: null,
      };
      store.deficiencies.push(deficiency);
      return copy(deficiency);
    },

    async closeQualityDeficiency(id) {
      const deficiency = findDeficiency(id);
      // Closing again keeps the first day of remediation.
      deficiency.remediatedAt ??= todayDate();
      return copy(deficiency);
    },

    async reopenQualityDeficiency(id) {
      const deficiency = findDeficiency(id);
      deficiency.remediatedAt = null;
      return copy(deficiency);
    },

    async deleteQualityDeficiency(id) {
      const deficiency = store.deficiencies.find((d) => d.id === id);
      if (!deficiency) return;
      const evaluation = store.evaluations.find((e) => e.id === deficiency.evaluationId);
      if (evaluation?.status !== 'Draft') throw new Error(NO_DEFICIENCIES_REMOVED_WHEN_SIGNED);
      removeWhere(store.deficiencies, (d) => d.id === id);
    },

    // -- peer reviews --------------------------------------------------------

    async listPeerReviews() {
      return copy([...store.peerReviews].sort(byDateDescending((r) => r.reviewDate)));
    },

    async createPeerReview(input) {
      // Checked as the database checks it before writing, so a bad value is refused the same way.
      const review = validateRecord(peerReviewSchema, newPeerReviewCandidate(input), PEER_REVIEW_KIND);
      store.peerReviews.push(review);
      return copy(review);
    },

    async updatePeerReview(id, patch) {
      const checked: Partial<PeerReview> = validateRecord(peerReviewSchema.partial(), storedPeerReviewPatch(patch), PEER_REVIEW_KIND);
      const review = store.peerReviews.find((r) => r.id === id);
      if (!review) throw new Error(`peer review ${id} not found`);
      // A patch that changes no field changes nothing, updatedAt included.
      if (assignChanged(review, checked)) review.updatedAt = stamp();
      return copy(review);
    },

    async deletePeerReview(id) {
      removeWhere(store.peerReviews, (r) => r.id === id);
    },

    // -- QC inspections ------------------------------------------------------

    async listInspections() {
      return copy([...store.inspections].sort(byDateDescending((i) => i.inspectionDate)));
    },

    async createInspection(input) {
      // Checked before anything is kept: a note over the limit or a blank inspector is refused.
      const inspection = validateRecord(qcInspectionSchema, newInspectionCandidate(input), INSPECTION_KIND);
      // The database's foreign key refuses an inspection of an engagement that does not exist.
      if (!store.engagements.some((e) => e.id === inspection.auditId)) {
        throw new Error(FOREIGN_KEY_FAILED);
      }
      store.inspections.push(inspection);
      return copy(inspection);
    },

    async updateInspection(id, patch) {
      const present: Record<string, unknown> = {};
      for (const field of inspectionCheckedFields) {
        const value = patch[field];
        if (value !== undefined) present[field] = field === 'inspectionDate' ? storedValue(value) : value;
      }
      const checked: Partial<QcInspection> = validateRecord(qcInspectionSchema.partial(), present, INSPECTION_KIND);
      const inspection = store.inspections.find((i) => i.id === id);
      if (!inspection) throw new Error(`inspection ${id} not found`);
      if (Object.keys(checked).length === 0) return copy(inspection);
      if (checked.status !== undefined) {
        // Every close stamps the day it happened, even a close of a closed inspection.
        checked.closedAt = checked.status === 'Closed' ? todayDate() : null;
      }
      if (assignChanged(inspection, checked)) inspection.updatedAt = stamp();
      return copy(inspection);
    },

    async deleteInspection(id) {
      removeWhere(store.inspections, (i) => i.id === id);
    },
  };
}
