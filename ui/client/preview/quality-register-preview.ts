// The quality register, policies, year plan and committee in the browser
// preview: the database's rules over the in-memory lists, with its cascades
// done by hand and text ordered in the user's locale.
import { missingStarterRows, objectiveStarterPack, planItemForYear, planStarterPack, policyStarterPack } from '../../content';
import { nowStamp, todayDate } from '../conventions/dates';
import { newId, idPrefixes, TENANT_ID } from '../conventions/ids';
import {
  commPatchFields,
  isDatedInYear,
  memberPatchFields,
  objectivePatchFields,
  planPatchFields,
  policyPatchFields,
  responseAsRead,
  responsePatchFields,
  riskPatchFields,
} from '../rules/quality-register-rules';
import type {
  CommitteeCommunication,
  CommitteeMember,
  QmPolicy,
  QualityObjective,
  QualityPlanItem,
  QualityRegisterOperations,
  QualityResponse,
  SeedResult,
} from '../records/quality';
import { compareNullableText, compareText, copy, FOREIGN_KEY_FAILED, patchRecord, removeWhere, type PreviewStore } from './preview-store';

// The database's messages for the two unique rules it keeps on these tables.
const OBJECTIVE_CODE_TAKEN = 'UNIQUE constraint failed: quality_objective.code';
const PLAN_CODE_TAKEN = 'UNIQUE constraint failed: quality_plan_item.year, quality_plan_item.code';

/** The largest sort order plus one, or 0 for an empty list. */
function nextFreeSortOrder(records: readonly { sortOrder: number }[]): number {
  return records.length === 0 ? 0 : Math.max(...records.map((record) => record.sortOrder)) + 1;
}

const bySortOrderThenCode = (a: { sortOrder: number; code: string | null }, b: { sortOrder: number; code: string | null }) =>
  a.sortOrder - b.sortOrder || compareNullableText(a.code, b.code);

/** Writes the patch's given fields over the updatable ones, and only those. */
function writePatch<Patch extends object>(record: object, patch: Patch, fields: readonly (keyof Patch & string)[]): boolean {
  return patchRecord(record, patch, fields);
}

function found<T>(record: T | undefined, message: string): T {
  if (record === undefined) throw new Error(message);
  return record;
}

function seedResult(packSize: number, added: number): SeedResult {
  return { added, skippedExisting: packSize - added };
}

/** Absent rather than null when there is no owner, as the database returns it. */
const readResponse = (stored: QualityResponse): QualityResponse =>
  responseAsRead(stored);

export function qualityRegisterPreview(store: PreviewStore): QualityRegisterOperations {
  const objective = (id: string) => store.objectives.find((record) => record.id === id);
  const risk = (id: string) => store.risks.find((record) => record.id === id);
  const response = (id: string) => store.responses.find((record) => record.id === id);
  const policy = (id: string) => store.policies.find((record) => record.id === id);
  const planItem = (id: string) => store.planItems.find((record) => record.id === id);
  const member = (id: string) => store.committeeMembers.find((record) => record.id === id);
  const comm = (id: string) => store.committeeComms.find((record) => record.id === id);

  /** Removes the risks (and, through them, the responses) that match. */
  const deleteRisksWhere = (doomed: (risk: { id: string; objectiveId: string }) => boolean): void => {
    const riskIds = new Set(store.risks.filter(doomed).map((record) => record.id));
    removeWhere(store.responses, (record) => riskIds.has(record.riskId));
    removeWhere(store.risks, (record) => riskIds.has(record.id));
  };

  return {
    // Quality risk register.

    async listQualityObjectives() {
      return [...store.objectives].sort(bySortOrderThenCode).map(copy);
    },

    async listQualityRisks(objectiveId?: string) {
      const selected =
        objectiveId === undefined || objectiveId === null
          ? store.risks
          : store.risks.filter((record) => record.objectiveId === objectiveId);
      return selected.map(copy);
    },

    async listQualityResponses(riskId?: string) {
      const selected =
        riskId === undefined || riskId === null
          ? store.responses
          : store.responses.filter((record) => record.riskId === riskId);
      return selected.map(readResponse);
    },

    async createQualityObjective(input) {
      const code = input.code ?? null;
      if (code !== null && store.objectives.some((record) => record.code === code)) throw new Error(OBJECTIVE_CODE_TAKEN);
      const created: QualityObjective = {
        id: newId(idPrefixes.qualityObjective),
        tenantId: TENANT_ID,
        component: input.component,
        code,
        text: input.text,
        sortOrder: input.sortOrder ?? nextFreeSortOrder(store.objectives),
      };
      store.objectives.push(created);
      return copy(created);
    },

    async updateQualityObjective(id, patch) {
      const stored = found(objective(id), `quality objective ${id} not found`);
      writePatch(stored, patch, objectivePatchFields);
      return copy(stored);
    },

    async deleteQualityObjective(id) {
      // By hand what the database's cascade does: its risks, and their responses, go too.
      deleteRisksWhere((record) => record.objectiveId === id);
      removeWhere(store.objectives, (record) => record.id === id);
    },

    async updateQualityRisk(id, patch) {
      const stored = found(risk(id), `quality risk ${id} not found`);
      writePatch(stored, patch, riskPatchFields);
      return copy(stored);
    },

    async deleteQualityRisk(id) {
      deleteRisksWhere((record) => record.id === id);
    },

    async updateQualityResponse(id, patch) {
      const stored = found(response(id), `quality response ${id} not found`);
      writePatch(stored, patch, responsePatchFields);
      return readResponse(stored);
    },

    async deleteQualityResponse(id) {
      removeWhere(store.responses, (record) => record.id === id);
    },

    async seedQmgStarterPack() {
      const selected = missingStarterRows(
        objectiveStarterPack,
        store.objectives.map((record) => record.code),
      );
      const first = nextFreeSortOrder(store.objectives);
      selected.forEach((row, index) => {
        store.objectives.push({
          id: newId(idPrefixes.qualityObjective),
          tenantId: TENANT_ID,
          component: row.component,
          code: row.code,
          text: row.text,
          sortOrder: first + index,
        });
      });
      return seedResult(objectiveStarterPack.length, selected.length);
    },

    async createQualityRisk(input) {
      if (!objective(input.objectiveId)) throw new Error(FOREIGN_KEY_FAILED);
      const created = {
        id: newId(idPrefixes.qualityRisk),
        objectiveId: input.objectiveId,
        description: input.description,
        likelihood: input.likelihood,
        impact: input.impact,
      };
      store.risks.push(created);
      return copy(created);
    },

    async createQualityResponse(input) {
      if (!risk(input.riskId)) throw new Error(FOREIGN_KEY_FAILED);
      const created = responseAsRead({
        id: newId(idPrefixes.qualityResponse),
        riskId: input.riskId,
        description: input.description,
        ownerUserId: input.ownerUserId,
      });
      store.responses.push(created);
      return readResponse(created);
    },

    // Policies.

    async listQmPolicies() {
      return [...store.policies].sort(bySortOrderThenCode).map(copy);
    },

    async createQmPolicy(input) {
      const created: QmPolicy = {
        id: newId(idPrefixes.qmPolicy),
        tenantId: TENANT_ID,
        component: input.component,
        code: input.code ?? null,
        title: input.title,
        body: input.body,
        sortOrder: input.sortOrder ?? nextFreeSortOrder(store.policies),
        lastReviewedAt: null,
        updatedAt: new Date(nowStamp()),
      };
      store.policies.push(created);
      return copy(created);
    },

    async updateQmPolicy(id, patch) {
      const stored = found(policy(id), `policy ${id} not found`);
      if (writePatch(stored, patch, policyPatchFields)) stored.updatedAt = new Date(nowStamp());
      return copy(stored);
    },

    async markQmPolicyReviewed(id) {
      const stored = found(policy(id), `policy ${id} not found`);
      stored.lastReviewedAt = todayDate();
      stored.updatedAt = new Date(nowStamp());
      return copy(stored);
    },

    async deleteQmPolicy(id) {
      removeWhere(store.policies, (record) => record.id === id);
    },

    async seedQmPolicyPack() {
      const selected = missingStarterRows(
        policyStarterPack,
        store.policies.map((record) => record.code),
      );
      const first = nextFreeSortOrder(store.policies);
      const now = nowStamp();
      selected.forEach((row, index) => {
        store.policies.push({
          id: newId(idPrefixes.qmPolicy),
          tenantId: TENANT_ID,
          component: row.component,
          code: row.code,
          title: row.title,
          body: row.body,
          sortOrder: first + index,
          lastReviewedAt: null,
          updatedAt: new Date(now),
        });
      });
      return seedResult(policyStarterPack.length, selected.length);
    },

    // Committee.

    async listCommitteeMembers() {
      return [...store.committeeMembers].sort((a, b) => compareText(a.name, b.name)).map(copy);
    },

    async createCommitteeMember(input) {
      const created: CommitteeMember = {
        id: newId(idPrefixes.committeeMember),
        tenantId: TENANT_ID,
        name: input.name,
        role: input.role ?? null,
        termStart: copy(input.termStart ?? null),
        termEnd: copy(input.termEnd ?? null),
        note: input.note ?? null,
      };
      store.committeeMembers.push(created);
      return copy(created);
    },

    async updateCommitteeMember(id, patch) {
      const stored = found(member(id), `committee member ${id} not found`);
      writePatch(stored, patch, memberPatchFields);
      return copy(stored);
    },

    async deleteCommitteeMember(id) {
      removeWhere(store.committeeMembers, (record) => record.id === id);
    },

    async listCommitteeComms(year?: number) {
      // The database's year is a range of stored date texts; the same bounds here.
      const inYear =
        year === undefined || year === null
          ? () => true
          : (record: CommitteeCommunication) => isDatedInYear(record.commDate, year);
      return store.committeeComms
        .filter(inYear)
        .sort((a, b) => b.commDate.getTime() - a.commDate.getTime())
        .map(copy);
    },

    async createCommitteeComm(input) {
      const created: CommitteeCommunication = {
        id: newId(idPrefixes.committeeCommunication),
        tenantId: TENANT_ID,
        commDate: copy(input.commDate),
        type: input.type,
        subject: input.subject,
        method: input.method ?? null,
        note: input.note ?? null,
      };
      store.committeeComms.push(created);
      return copy(created);
    },

    async updateCommitteeComm(id, patch) {
      const stored = found(comm(id), `committee communication ${id} not found`);
      writePatch(stored, patch, commPatchFields);
      return copy(stored);
    },

    async deleteCommitteeComm(id) {
      removeWhere(store.committeeComms, (record) => record.id === id);
    },

    // Quality plan.

    async listQualityPlanItems(year?: number) {
      const selected =
        year === undefined || year === null ? store.planItems : store.planItems.filter((record) => record.year === year);
      return [...selected]
        .sort((a, b) => a.targetDate.getTime() - b.targetDate.getTime() || compareText(a.activity, b.activity))
        .map(copy);
    },

    async createQualityPlanItem(input) {
      const code = input.code ?? null;
      if (code !== null && store.planItems.some((record) => record.year === input.year && record.code === code)) {
        throw new Error(PLAN_CODE_TAKEN);
      }
      const created: QualityPlanItem = {
        id: newId(idPrefixes.qualityPlanItem),
        tenantId: TENANT_ID,
        year: input.year,
        activity: input.activity,
        category: input.category,
        code,
        owner: input.owner ?? null,
        targetDate: copy(input.targetDate),
        completedOn: null,
        note: null,
      };
      store.planItems.push(created);
      return copy(created);
    },

    async updateQualityPlanItem(id, patch) {
      const stored = found(planItem(id), `quality-plan item ${id} not found`);
      writePatch(stored, patch, planPatchFields);
      return copy(stored);
    },

    async deleteQualityPlanItem(id) {
      removeWhere(store.planItems, (record) => record.id === id);
    },

    async seedQualityPlanStarter(year: number) {
      // Codes repeat across years: only this year's items count.
      const selected = missingStarterRows(
        planStarterPack,
        store.planItems.filter((record) => record.year === year).map((record) => record.code),
      );
      // Dated before anything is stored, so a year the calendar cannot date adds nothing.
      const dated = selected.map((row) => planItemForYear(row, year));
      for (const row of dated) {
        store.planItems.push({
          id: newId(idPrefixes.qualityPlanItem),
          tenantId: TENANT_ID,
          year,
          activity: row.activity,
          category: row.category,
          code: row.code,
          owner: null,
          targetDate: row.targetDate,
          completedOn: null,
          note: null,
        });
      }
      return seedResult(planStarterPack.length, selected.length);
    },
  };
}
