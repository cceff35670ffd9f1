// The plan's derived states and the texts built from them. Nothing here is
// stored: done and past target are worked out each time the page draws.
import { isValidDateText } from '../../client/conventions/dates';
import type { PlanCategory } from '../../client/conventions/value-sets';
import type { QualityPlanItem } from '../../client/records/quality';
import { planState } from '../../client/rules/plan-state';
import { planStarterPackName, planStarterPackProvenance } from '../../content/plan-starter-pack';
import { requiredDay } from '../../kit/date-input';
import type { PillTone } from '../../kit/pill';
import { shortDateText as shownDay } from '../../kit/shown-date';

export const PLAN_INTRO =
  'The year\u2019s quality activities, scheduled ahead of time \u2014 the \u201cwe planned it\u201d half that Monitoring and ' +
  'the Annual Evaluation then evidence. Mark each activity done as it happens; the plan prints in the Peer Review Packet ' +
  'as planned\u00a0vs.\u00a0performed. Switch the header audit year to plan a different year.';

export const PLAN_READ_FAILURE =
  'Couldn\u2019t read the quality plan \u2014 your records are intact. Close and reopen the app; if this persists, check ' +
  'that no backup or antivirus tool is holding the database file.';

export const emptyPlanTitle = (year: number): string => `No quality plan for ${year} yet`;

export const EMPTY_PLAN_TEXT =
  `Load the ${planStarterPackName} \u2014 eight dated activities covering affirmations, policy review, CPE checkpoints, ` +
  `an engagement inspection, the peer-review clock, and the annual evaluation. ${planStarterPackProvenance}`;

export const LOAD_PLAN_LABEL = `Load the ${planStarterPackName} (8 activities)`;

/** Page action prefixes; the error's message follows after ": ". */
export const actionPrefixes = {
  seed: 'Couldn\u2019t load the starter plan',
  complete: 'Couldn\u2019t record completion',
  reopen: 'Couldn\u2019t reopen',
  remove: 'Couldn\u2019t remove',
} as const;

// The state itself is the shared rule the home page counts by.
export { planState, type PlanState } from '../../client/rules/plan-state';

type Dated = Pick<QualityPlanItem, 'targetDate' | 'completedOn'>;

export interface StatusBadge {
  text: string;
  tone: PillTone | 'target';
}

export function statusBadge(item: Dated, today?: Date, locale?: string): StatusBadge {
  const state = planState(item, today);
  if (state === 'done' && item.completedOn) return { text: `Done ${shownDay(item.completedOn, locale)}`, tone: 'green' };
  if (state === 'late') return { text: `Past target ${shownDay(item.targetDate, locale)}`, tone: 'amber' };
  return { text: `Target ${shownDay(item.targetDate, locale)}`, tone: 'target' };
}

/** "{done} of {total} performed", with the late count when there is one. */
export function summaryLine(items: readonly Dated[], today?: Date): { text: string; late: boolean } {
  const states = items.map((item) => planState(item, today));
  const done = states.filter((state) => state === 'done').length;
  const late = states.filter((state) => state === 'late').length;
  const overdue = late > 0 ? ` \u00b7 ${late} past target date` : '';
  return { text: `${done} of ${items.length} performed${overdue}.`, late: late > 0 };
}

/** The card's meta line, before its actions. */
export function metaParts(item: Pick<QualityPlanItem, 'owner' | 'targetDate' | 'completedOn' | 'note'>, locale?: string): string[] {
  const parts: string[] = [];
  if (item.owner) parts.push(`Owner: ${item.owner}`);
  if (item.completedOn) parts.push(`Target was ${shownDay(item.targetDate, locale)}`);
  if (item.note) parts.push(item.note);
  return parts;
}

/** One line of the printed plan: what was planned against what was performed. */
export function printedRow(item: QualityPlanItem, locale?: string) {
  return {
    activity: item.note ? `${item.activity} \u00b7 ${item.note}` : item.activity,
    category: item.category,
    owner: item.owner || '\u2014',
    target: shownDay(item.targetDate, locale),
    performed: item.completedOn ? shownDay(item.completedOn, locale) : 'Not yet performed',
  };
}

export interface ActivityFormValues {
  activity: string;
  category: PlanCategory;
  owner: string;
  /** YYYY-MM-DD, or empty. */
  targetDate: string;
  /** The date field holds a half-typed date. */
  targetIncomplete: boolean;
}

export function newActivityValues(year: number): ActivityFormValues {
  return { activity: '', category: 'Monitoring', owner: '', targetDate: `${year}-12-15`, targetIncomplete: false };
}

export function editActivityValues(item: QualityPlanItem): ActivityFormValues {
  return {
    activity: item.activity,
    category: item.category,
    owner: item.owner ?? '',
    targetDate: item.targetDate.toISOString().slice(0, 10),
    targetIncomplete: false,
  };
}

export interface ActivityFields {
  activity: string;
  category: PlanCategory;
  owner: string | null;
  targetDate: Date;
}

/** What a save sends, or the message that stops it. */
export function checkActivityForm(values: ActivityFormValues): { fields: ActivityFields } | { error: string } {
  const activity = values.activity.trim();
  if (activity === '') return { error: 'Describe the activity.' };
  const target = requiredDay(values.targetDate, values.targetIncomplete);
  if (!target.ok) return { error: 'Pick a valid target date.' };
  return { fields: { activity, category: values.category, owner: values.owner.trim() || null, targetDate: target.date } };
}

/** The completion to record, or the message that stops it. */
export function checkCompletion(
  dateText: string,
  incomplete: boolean,
  note: string,
): { completedOn: Date; note: string | null } | { error: string } {
  if (incomplete || !isValidDateText(dateText)) return { error: 'Pick a valid completion date.' };
  const day = requiredDay(dateText);
  if (!day.ok) return { error: 'Pick a valid completion date.' };
  return { completedOn: day.date, note: note.trim() || null };
}
