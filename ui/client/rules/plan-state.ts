// Where an activity of the annual quality plan stands. Nothing of it is
// stored: it is worked out from the dates each time, by the plan page for its
// badges and summary and by the home page for its count, from this one rule.
import { todayDate } from '../conventions/dates';
import type { QualityPlanItem } from '../records/quality';

export type PlanState = 'done' | 'late' | 'planned';

/**
 * Done once a completion date is recorded, whatever the target; late only
 * while open and strictly before today, so an activity due today is not late.
 * `today` is the local calendar date as UTC midnight (todayDate).
 */
export function planState(item: Pick<QualityPlanItem, 'targetDate' | 'completedOn'>, today: Date = todayDate()): PlanState {
  if (item.completedOn) return 'done';
  return item.targetDate.getTime() < today.getTime() ? 'late' : 'planned';
}
