// The engagement form's values, choices and check.
import type { EngagementCategory, EngagementStatus } from '../../client/conventions/value-sets';
import { isGagasCategory, type Engagement } from '../../client/records/engagements';

export interface EngagementFormValues {
  title: string;
  entity: string;
  category: EngagementCategory;
  status: EngagementStatus;
  year: number;
}

export const TITLE_REQUIRED = 'A title is required.';

export function newEngagementValues(auditYear: number): EngagementFormValues {
  return { title: '', entity: '', category: 'PerformanceAudit', status: 'Planned', year: auditYear };
}

export function editEngagementValues(engagement: Engagement): EngagementFormValues {
  return {
    title: engagement.title,
    entity: engagement.entity ?? '',
    category: engagement.category,
    status: engagement.status,
    year: engagement.year,
  };
}

/**
 * Next calendar year down to nine years back. A year outside that span that the
 * form starts with (a header year further ahead, an old engagement) is offered
 * too, in its place, so the drop-down shows what will be saved.
 */
export function yearChoices(currentYear: number, startingYear: number): number[] {
  const years = Array.from({ length: 11 }, (_, index) => currentYear + 1 - index);
  if (!years.includes(startingYear)) {
    years.push(startingYear);
    years.sort((a, b) => b - a);
  }
  return years;
}

export function categoryHint(category: string): string {
  return isGagasCategory(category)
    ? 'GAGAS engagement \u2014 a Ch. 3 independence assessment will be required.'
    : 'Non-GAGAS engagement \u2014 no independence assessment required.';
}

/** The message that stops a save, or null. */
export function checkEngagementForm(values: EngagementFormValues): string | null {
  return values.title.trim() === '' ? TITLE_REQUIRED : null;
}
