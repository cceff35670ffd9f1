// Findings in the browser preview: the same numbering, framework, resolution
// date and overdue flag as the database, over the in-memory list, with the
// store's counter standing in for finding_seq.
import { nowStamp, todayDate } from '../conventions/dates';
import { newId, idPrefixes, TENANT_ID } from '../conventions/ids';
import { findingPatchColumns } from '../database/finding-operations';
import { frameworkForCategory } from '../records/engagements';
import {
  findingShortId,
  isFindingOverdue,
  isResolvedFindingStatus,
  type Finding,
  type FindingInput,
  type FindingOperations,
  type FindingPatch,
} from '../records/findings';
import { compareText, copy, type PreviewStore } from './preview-store';
import { FOREIGN_KEY_FAILED, patchRecord, removeWhere } from './staff-preview';

/** The number in a short id as SQLite's integer cast reads it: leading digits, else 0. */
function findingNumber(shortId: string): number {
  const digits = /^\s*([+-]?\d+)/.exec(shortId.slice(2));
  return digits ? Number(digits[1]) : 0;
}

// The database's updatable fields, in its order; status and then resolvedAt last.
const findingPatchFields = findingPatchColumns.map((column) => column.field);

/** What a read returns: a copy, with overdue worked out now. */
function readFinding(stored: Finding): Finding {
  return { ...copy(stored), autoFlagged: false, isOverdue: isFindingOverdue(stored) };
}

export function findingPreview(store: PreviewStore): FindingOperations {
  const byId = (id: string): Finding | undefined => store.findings.find((finding) => finding.id === id);

  return {
    async listFindings(engagementId?: string): Promise<Finding[]> {
      const selected =
        engagementId === undefined || engagementId === null
          ? store.findings
          : store.findings.filter((finding) => finding.auditId === engagementId);
      return [...selected].sort((a, b) => compareText(a.shortId, b.shortId)).map(readFinding);
    },

    // No await inside: creations started together still get distinct numbers.
    async createFinding(input: FindingInput): Promise<Finding> {
      const engagementId = input.engagementId ?? null;
      const engagement =
        engagementId === null ? undefined : store.engagements.find((candidate) => candidate.id === engagementId);
      const framework = engagement ? frameworkForCategory(engagement.category) : 'IIA';
      const highest = store.findings.reduce((max, finding) => Math.max(max, findingNumber(finding.shortId)), 0);
      const number = Math.max(highest, store.findingCounter) + 1;
      // Raised before the engagement check, as finding_seq is: a refused creation skips its number.
      store.findingCounter = number;
      if (engagementId !== null && !engagement) throw new Error(FOREIGN_KEY_FAILED);
      const now = new Date(nowStamp());
      const finding: Finding = {
        id: newId(idPrefixes.finding),
        tenantId: TENANT_ID,
        auditId: engagementId,
        shortId: findingShortId(number),
        title: input.title,
        severity: input.severity,
        status: 'Open',
        category: input.category ?? null,
        owner: null,
        assignee: null,
        identifiedAt: copy(input.identifiedAt),
        dueDate: copy(input.dueDate ?? null),
        resolvedAt: null,
        framework,
        condition: input.condition ?? null,
        criteria: input.criteria ?? null,
        cause: input.cause ?? null,
        consequence: input.consequence ?? null,
        corrective: input.corrective ?? null,
        actionPlan: input.actionPlan ?? null,
        workPaperRef: null,
        autoFlagged: false,
        isOverdue: false,
        createdAt: now,
        updatedAt: new Date(now),
      };
      store.findings.push(finding);
      return readFinding(finding);
    },

    async updateFinding(id: string, patch: FindingPatch): Promise<Finding> {
      const stored = byId(id);
      if (!stored) throw new Error(`finding ${id} not found`);
      // The resolution date is never taken from the caller, only derived from the status.
      const { resolvedAt: _ignored, ...given } = patch as FindingPatch & { resolvedAt?: unknown };
      const effective: FindingPatch & { resolvedAt?: Date | null } = given;
      if (patch.status !== undefined && patch.status !== null) {
        effective.resolvedAt = isResolvedFindingStatus(patch.status) ? (stored.resolvedAt ?? todayDate()) : null;
      }
      if (patchRecord(stored, effective, findingPatchFields)) stored.updatedAt = new Date(nowStamp());
      return readFinding(stored);
    },

    async deleteFinding(id: string): Promise<void> {
      // The counter keeps the number, so it is never handed out again.
      removeWhere(store.findings, (finding) => finding.id === id);
    },
  };
}
