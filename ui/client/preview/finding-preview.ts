// Findings in the browser preview: the same numbering, framework, resolution
// date and overdue flag as the database, over the in-memory list, with the
// store's counter standing in for finding_seq.
import { nowStamp } from '../conventions/dates';
import { newId, idPrefixes } from '../conventions/ids';
import { frameworkForCategory } from '../records/engagements';
import { engagementYear } from '../rules/engagement-rules';
import {
  checkFindingWrite,
  effectiveFindingPatch,
  findingPatchFields,
  findingSummaryAsRead,
  isFindingOverdue,
  newFindingFields,
  patchedFindingFields,
  type Finding,
  type FindingCount,
  type FindingInput,
  type FindingSummary,
  type FindingOperations,
  type FindingPatch,
} from '../records/findings';
import { compareText, copy, FOREIGN_KEY_FAILED, patchRecord, removeWhere, type PreviewStore } from './preview-store';

/** The number in a short id as SQLite's integer cast reads it: leading digits, else 0. */
function findingNumber(shortId: string): number {
  const digits = /^\s*([+-]?\d+)/.exec(shortId.slice(2));
  return digits ? Number(digits[1]) : 0;
}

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
      const fields = checkFindingWrite(
        newFindingFields(input, { id: newId(idPrefixes.finding), number, framework, now: nowStamp() }),
      );
      // A refused creation uses no number, as on the database where the two writes are one transaction.
      if (engagementId !== null && !engagement) throw new Error(FOREIGN_KEY_FAILED);
      store.findingCounter = number;
      const finding: Finding = { ...fields, autoFlagged: false, isOverdue: false };
      store.findings.push(finding);
      return readFinding(finding);
    },

    async updateFinding(id: string, patch: FindingPatch): Promise<Finding> {
      const stored = byId(id);
      if (!stored) throw new Error(`finding ${id} not found`);
      const effective = effectiveFindingPatch(stored, patch);
      const now = nowStamp();
      checkFindingWrite(patchedFindingFields(stored, effective, now));
      if (patchRecord(stored, effective, findingPatchFields)) stored.updatedAt = new Date(now);
      return readFinding(stored);
    },

    async deleteFinding(id: string): Promise<void> {
      // The counter keeps the number, so it is never handed out again.
      removeWhere(store.findings, (finding) => finding.id === id);
    },

    async listFindingSummaries(): Promise<FindingSummary[]> {
      return [...store.findings]
        .sort((a, b) => compareText(a.shortId, b.shortId))
        .map((finding) =>
          findingSummaryAsRead({
            id: finding.id,
            auditId: finding.auditId,
            shortId: finding.shortId,
            title: finding.title,
            severity: finding.severity,
            status: finding.status,
            dueDate: finding.dueDate === null ? null : new Date(finding.dueDate),
          }),
        );
    },

    async countFindings(year: number): Promise<FindingCount[]> {
      // As engagements read: one stored without a year counts in the current UTC year.
      const wanted = new Set(
        store.engagements.filter((engagement) => engagementYear(engagement.year ?? null) === year).map((engagement) => engagement.id),
      );
      const counts = new Map<string, FindingCount>();
      for (const finding of store.findings) {
        if (finding.auditId === null || !wanted.has(finding.auditId)) continue;
        const dueText = finding.dueDate === null ? '' : finding.dueDate.toISOString();
        const key = `${finding.status} ${dueText}`;
        const counted = counts.get(key);
        if (counted) counted.count += 1;
        else {
          const dueDate = finding.dueDate === null ? null : new Date(finding.dueDate);
          counts.set(key, { status: finding.status, dueDate, isOverdue: isFindingOverdue({ status: finding.status, dueDate }), count: 1 });
        }
      }
      // As the database orders them: by status, then due date with none first.
      const byteOrder = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);
      return [...counts.values()].sort(
        (a, b) => byteOrder(a.status, b.status) || (a.dueDate?.getTime() ?? -Infinity) - (b.dueDate?.getTime() ?? -Infinity) || 0,
      );
    },
  };
}
