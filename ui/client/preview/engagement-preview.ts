// Engagements, engagement teams, annual affirmations and independence
// assessments over the browser preview's in-memory lists, following the
// database client's rules and messages.
import { nowStamp, todayDate } from '../conventions/dates';
import { TENANT_ID, idPrefixes, newId } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import { threatKeys, type ThreatKey } from '../conventions/value-sets';
import {
  ALREADY_ASSIGNED,
  ENGAGEMENT_HAS_FINDINGS,
  ENGAGEMENT_HAS_INSPECTIONS,
  affirmationAlreadyRecorded,
  assessmentWriteSchema,
  threatChangeSchema,
  engagementAsRead,
} from '../rules/engagement-rules';
import {
  freshThreats,
  type Engagement,
  type EngagementInput,
  type EngagementOperations,
  type EngagementPatch,
  type EngagementStaffing,
  type EngagementStaffingInput,
  type EngagementStaffingPatch,
  type IndependenceAffirmation,
  type IndependenceAffirmationInput,
  type IndependenceAssessment,
  type IndependencePatch,
  type ThreatEntryInput,
  type Threats,
} from '../records/engagements';
import { compareText, copy, FOREIGN_KEY_FAILED, patchRecord, removeWhere, type PreviewStore } from './preview-store';

const ENGAGEMENT_PATCH_FIELDS = ['title', 'entity', 'category', 'status', 'year'] as const satisfies readonly (
  keyof EngagementPatch
)[];
const STAFFING_PATCH_FIELDS = ['role', 'signedOn', 'note'] as const satisfies readonly (keyof EngagementStaffingPatch)[];

/** An engagement as the pages see it, by the same rule as the database's reading. */
function engagementOut(stored: Engagement): Engagement {
  return engagementAsRead({ ...stored, entity: stored.entity ?? null, year: stored.year ?? null });
}

export function engagementPreview(store: PreviewStore): EngagementOperations {
  const staffExists = (id: string) => store.staff.some((staff) => staff.id === id);
  const engagementExists = (id: string) => store.engagements.some((engagement) => engagement.id === id);

  const findAssessment = (id: string): IndependenceAssessment => {
    const assessment = store.assessments.find((candidate) => candidate.id === id);
    if (!assessment) throw new Error(`independence assessment ${id} not found`);
    return assessment;
  };

  return {
    async listIndependenceAffirmations(year?: number): Promise<IndependenceAffirmation[]> {
      // Kept in the order they were recorded, with or without a year.
      const all = year === undefined || year === null;
      return store.affirmations.filter((affirmation) => all || affirmation.year === year).map(copy);
    },

    async recordIndependenceAffirmation(input: IndependenceAffirmationInput): Promise<IndependenceAffirmation> {
      if (store.affirmations.some((affirmation) => affirmation.staffId === input.staffId && affirmation.year === input.year)) {
        throw new Error(affirmationAlreadyRecorded(input.year));
      }
      if (!staffExists(input.staffId)) throw new Error(FOREIGN_KEY_FAILED);
      const affirmation: IndependenceAffirmation = {
        id: newId(idPrefixes.independenceAffirmation),
        tenantId: TENANT_ID,
        staffId: input.staffId,
        year: input.year,
        receivedOn: new Date(input.receivedOn.getTime()),
        note: input.note ?? null,
      };
      store.affirmations.push(affirmation);
      return copy(affirmation);
    },

    async deleteIndependenceAffirmation(id: string): Promise<void> {
      removeWhere(store.affirmations, (affirmation) => affirmation.id === id);
    },

    async listEngagementStaff(engagementId?: string): Promise<EngagementStaffing[]> {
      // The list is in assignment order already.
      const all = engagementId === undefined || engagementId === null;
      return store.engagementStaff.filter((row) => all || row.engagementId === engagementId).map(copy);
    },

    async assignEngagementStaff(input: EngagementStaffingInput): Promise<EngagementStaffing> {
      if (store.engagementStaff.some((row) => row.engagementId === input.engagementId && row.staffId === input.staffId)) {
        throw new Error(ALREADY_ASSIGNED);
      }
      if (!engagementExists(input.engagementId) || !staffExists(input.staffId)) throw new Error(FOREIGN_KEY_FAILED);
      const row: EngagementStaffing = {
        id: newId(idPrefixes.engagementStaff),
        tenantId: TENANT_ID,
        engagementId: input.engagementId,
        staffId: input.staffId,
        role: input.role ?? null,
        signedOn: null,
        note: null,
      };
      store.engagementStaff.push(row);
      return copy(row);
    },

    async updateEngagementStaff(id: string, patch: EngagementStaffingPatch): Promise<EngagementStaffing> {
      const row = store.engagementStaff.find((candidate) => candidate.id === id);
      if (!row) throw new Error(`engagement staffing ${id} not found`);
      patchRecord(row, patch, STAFFING_PATCH_FIELDS);
      return copy(row);
    },

    async removeEngagementStaff(id: string): Promise<void> {
      removeWhere(store.engagementStaff, (row) => row.id === id);
    },

    async listEngagements(year?: number): Promise<Engagement[]> {
      return store.engagements
        .map(engagementOut)
        .filter((engagement) => year === undefined || year === null || engagement.year === year)
        .sort((a, b) => compareText(a.title, b.title));
    },

    async createEngagement(input: EngagementInput): Promise<Engagement> {
      const entity = input.entity ?? null;
      const engagement: Engagement = {
        id: newId(idPrefixes.engagement),
        tenantId: TENANT_ID,
        title: input.title,
        ...(entity === null ? {} : { entity }),
        category: input.category,
        status: input.status ?? 'Planned',
        year: input.year,
      };
      store.engagements.push(engagement);
      return engagementOut(engagement);
    },

    async updateEngagement(id: string, patch: EngagementPatch): Promise<Engagement> {
      const engagement = store.engagements.find((candidate) => candidate.id === id);
      if (!engagement) throw new Error(`engagement ${id} not found`);
      patchRecord(engagement, patch, ENGAGEMENT_PATCH_FIELDS);
      // A cleared entity is absent, as the database client reads it back.
      if (patch.entity === null) delete engagement.entity;
      return engagementOut(engagement);
    },

    async deleteEngagement(id: string): Promise<void> {
      // Findings and inspections have no cascade: refused, in this order, before anything goes.
      if (store.findings.some((finding) => finding.auditId === id)) throw new Error(ENGAGEMENT_HAS_FINDINGS);
      if (store.inspections.some((inspection) => inspection.auditId === id)) throw new Error(ENGAGEMENT_HAS_INSPECTIONS);
      removeWhere(store.engagements, (engagement) => engagement.id === id);
      removeWhere(store.engagementStaff, (row) => row.engagementId === id);
      removeWhere(store.assessments, (assessment) => assessment.auditId === id);
    },

    async listIndependence(engagementId?: string): Promise<IndependenceAssessment[]> {
      const all = engagementId === undefined || engagementId === null;
      return store.assessments
        .filter((assessment) => all || assessment.auditId === engagementId)
        .map(copy)
        .sort((a, b) => a.createdAt.getTime() - b.createdAt.getTime());
    },

    async createIndependenceAssessment(engagementId: string): Promise<IndependenceAssessment> {
      if (!engagementExists(engagementId)) throw new Error(FOREIGN_KEY_FAILED);
      const now = new Date(nowStamp());
      const assessment: IndependenceAssessment = {
        id: newId(idPrefixes.independenceAssessment),
        tenantId: TENANT_ID,
        auditId: engagementId,
        status: 'Draft',
        determination: null,
        notes: null,
        performedBy: null,
        performedAt: null,
        threats: freshThreats(),
        createdAt: now,
        updatedAt: new Date(now.getTime()),
      };
      store.assessments.push(assessment);
      return copy(assessment);
    },

    async updateIndependence(id: string, patch: IndependencePatch): Promise<IndependenceAssessment> {
      const stored = findAssessment(id);
      const next = validateRecord(
        assessmentWriteSchema,
        {
          status: patch.status ?? stored.status,
          determination: patch.determination !== undefined ? patch.determination : stored.determination,
          notes: patch.notes !== undefined ? patch.notes : stored.notes,
        },
        'IndependenceAssessment',
      );
      // Stamped on the first completion only; reopening and completing again keeps the first day.
      if (next.status === 'Completed' && stored.performedAt === null) stored.performedAt = todayDate();
      stored.status = next.status;
      stored.determination = next.determination;
      stored.notes = next.notes;
      stored.updatedAt = new Date(nowStamp());
      return copy(stored);
    },

    async updateIndependenceThreat(id: string, key: ThreatKey, entry: ThreatEntryInput): Promise<IndependenceAssessment> {
      const stored = findAssessment(id);
      const change = validateRecord(
        threatChangeSchema,
        { key, entry: { isPresent: entry.isPresent, safeguards: entry.safeguards ?? null } },
        'ThreatEntry',
      );
      stored.threats = Object.fromEntries(
        threatKeys.map((threat) => [threat, threat === change.key ? change.entry : copy(stored.threats[threat])]),
      ) as Threats;
      // Any change to the threats of a completed assessment reopens it.
      if (stored.status === 'Completed') stored.status = 'Reassessed';
      stored.updatedAt = new Date(nowStamp());
      return copy(stored);
    },
  };
}
