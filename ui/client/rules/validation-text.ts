// A refused record in the words of the forms it came from: the field by its
// label, the checklist area or threat it belongs to by name, and the rule with
// its limit written out, never a path such as "reviewAreas.5.note".
import type { ValidationError, ValidationIssue } from '../conventions/validation';
import { threatKeys, threatLabels } from '../conventions/value-sets';
import { qcReviewAreas } from '../records/monitoring';

const FIELD_WORDS: Readonly<Record<string, string>> = {
  actionPlan: 'action plan',
  assignee: 'assignee',
  auditId: 'engagement',
  closedAt: 'closing date',
  consequence: 'effect',
  corrective: 'corrective action',
  correctiveActions: 'corrective actions',
  createdAt: 'creation time',
  determination: 'determination',
  dueDate: 'due date',
  eventDate: 'date',
  identifiedAt: 'date identified',
  inspectionDate: 'inspection date',
  inspectorName: 'inspector',
  isPresent: 'present or none choice',
  key: 'checklist area',
  performedAt: 'date performed',
  performedBy: 'name of who performed it',
  reportUrl: 'report link',
  resolvedAt: 'resolution date',
  reviewAreas: 'checklist',
  reviewDate: 'review date',
  reviewingOrg: 'reviewing organization',
  shortId: 'finding number',
  tenantId: 'organization',
  updatedAt: 'time of the last change',
  workPaperRef: 'work paper reference',
};

/** "SelfInterest" → "self interest": a name the table does not know, still readable. */
function plainWords(name: string): string {
  return name
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/_/g, ' ')
    .toLowerCase();
}

function fieldWord(name: PropertyKey): string {
  const text = String(name);
  return FIELD_WORDS[text] ?? plainWords(text);
}

function at(value: unknown, key: PropertyKey): unknown {
  return value !== null && typeof value === 'object' ? (value as Record<PropertyKey, unknown>)[key] : undefined;
}

/** What holds the rest of the path: "the checklist area “…”", "the Self-Interest threat". */
function containerName(field: PropertyKey, key: PropertyKey, item: unknown): string {
  if (field === 'reviewAreas') {
    const area = qcReviewAreas.find((candidate) => candidate.key === at(item, 'key'));
    return area ? `the checklist area \u201c${area.label}\u201d` : `checklist area ${Number(key) + 1}`;
  }
  if (field === 'threats') {
    const known = (threatKeys as readonly PropertyKey[]).includes(key);
    return `the ${known ? threatLabels[key as (typeof threatKeys)[number]] : plainWords(String(key))} threat`;
  }
  return typeof key === 'number' ? `${fieldWord(field)} item ${key + 1}` : `the ${plainWords(String(key))} ${fieldWord(field)}`;
}

/** The subject of the sentence: "the note on the checklist area “…”". */
function subjectOf(path: readonly PropertyKey[], checked: unknown): string {
  if (path.length === 0) return 'the record';
  // Walk the value along the path, naming each list item or keyed entry passed through.
  const containers: string[] = [];
  let value = checked;
  let index = 0;
  const enter = (field: PropertyKey, key: PropertyKey) => {
    const item = at(at(value, field), key);
    containers.unshift(containerName(field, key, item));
    value = item;
  };
  for (; index + 2 < path.length; index += 2) enter(path[index]!, path[index + 1]!);
  const rest = path.slice(index);
  if (rest.length === 2) {
    // The path ends on an item itself: the item is the subject.
    enter(rest[0]!, rest[1]!);
    return containers.join(' in ');
  }
  // A checklist entry's own key names its area: a wrong one leaves only its place.
  if (rest[0] === 'key' && path[index - 2] === 'reviewAreas') return containers.join(' in ');
  return [`the ${fieldWord(rest[0]!)}`, containers.join(' in ')].filter((part) => part !== '').join(' on ');
}

/** A number of thousands with its separators: 10000 → 10,000. */
function groupedNumbers(text: string): string {
  return text.replace(/\d{4,}/g, (digits) => Number(digits).toLocaleString('en-US'));
}

function ruleOf(message: string): string {
  const longest = /^must be at most (\d+) characters$/.exec(message);
  // Worded so that a plural field ("safeguards") reads as well as a singular one.
  if (longest) return `can hold at most ${groupedNumbers(longest[1]!)} characters`;
  // The checker's own wordings, which name types and stored codes.
  if (/^Invalid input: expected \w+, received undefined$/.test(message)) return 'must be filled in';
  if (/^Invalid input: expected /.test(message)) return 'is not of the expected kind';
  if (/^Invalid option: /.test(message)) return 'is not one of the choices offered';
  return groupedNumbers(message);
}

function sentence(issue: ValidationIssue, checked: unknown): string {
  const subject = subjectOf(issue.path, checked);
  return `${subject.charAt(0).toUpperCase()}${subject.slice(1)} ${ruleOf(issue.message)}.`;
}

/** Every broken rule of a refused record, one sentence each, as the user knows the fields. */
export function validationText(error: ValidationError): string {
  return error.issues.map((issue) => sentence(issue, error.checked)).join(' ');
}
