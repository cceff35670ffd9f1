// The finding form's values, its checks, and what a save writes.
import { dayText, parseDayText, todayText } from '../../client/conventions/dates';
import type { Finding, FindingPatch, FindingSeverity, FindingStatus } from '../../client/records/findings';
import { NO_CATEGORY, elementFields, type ElementField } from './finding-labels';

export interface FindingFormValues extends Record<ElementField, string> {
  engagementId: string;
  title: string;
  severity: FindingSeverity;
  status: FindingStatus;
  category: string;
  identified: string;
  /** True while the identified picker holds a half-typed date. */
  identifiedIncomplete: boolean;
  due: string;
  dueIncomplete: boolean;
  actionPlan: string;
}

const noElements = (): Record<ElementField, string> =>
  Object.fromEntries(elementFields.map((field) => [field, ''])) as Record<ElementField, string>;

export function newFindingValues(firstEngagementId: string | undefined): FindingFormValues {
  return {
    engagementId: firstEngagementId ?? '',
    title: '',
    severity: 'Medium',
    status: 'Open',
    category: NO_CATEGORY,
    identified: todayText(),
    identifiedIncomplete: false,
    due: '',
    dueIncomplete: false,
    ...noElements(),
    actionPlan: '',
  };
}

export function editFindingValues(finding: Finding): FindingFormValues {
  return {
    engagementId: finding.auditId ?? '',
    title: finding.title,
    severity: finding.severity,
    status: finding.status,
    category: finding.category ?? NO_CATEGORY,
    identified: dayText(finding.identifiedAt),
    identifiedIncomplete: false,
    due: finding.dueDate ? dayText(finding.dueDate) : '',
    dueIncomplete: false,
    ...(Object.fromEntries(elementFields.map((field) => [field, finding[field] ?? ''])) as Record<ElementField, string>),
    actionPlan: finding.actionPlan ?? '',
  };
}

/** The first failing check's message, in the order the form states them; null when all pass. */
export function checkFindingForm(values: FindingFormValues, isNew: boolean): string | null {
  if (isNew && values.engagementId === '') return 'Pick an engagement.';
  if (values.title.trim() === '') return 'A title is required.';
  if (values.identifiedIncomplete || parseDayText(values.identified) === null) return 'Enter a valid identified date.';
  if (values.dueIncomplete || (values.due !== '' && parseDayText(values.due) === null)) {
    return 'Enter a valid due date (or clear it).';
  }
  return null;
}

const optional = (text: string): string | null => text.trim() || null;

/** Every field the form writes, from values that passed the checks; an emptied field clears what is stored. */
export function findingFields(values: FindingFormValues): Required<Omit<FindingPatch, 'status'>> {
  return {
    title: values.title.trim(),
    severity: values.severity,
    category: values.category === NO_CATEGORY ? null : values.category,
    identifiedAt: parseDayText(values.identified)!,
    dueDate: values.due === '' ? null : parseDayText(values.due)!,
    condition: optional(values.condition),
    criteria: optional(values.criteria),
    cause: optional(values.cause),
    consequence: optional(values.consequence),
    corrective: optional(values.corrective),
    actionPlan: optional(values.actionPlan),
  };
}
