import { planCategories, type PlanCategory } from '../client/conventions/value-sets';

// Plan categories in display order; each is stored and shown as itself.
export { planCategories, type PlanCategory };

export function isPlanCategory(value: unknown): value is PlanCategory {
  return typeof value === 'string' && (planCategories as readonly string[]).includes(value);
}

export interface PlanStarterRow {
  readonly code: string;
  readonly category: PlanCategory;
  readonly activity: string;
  /** 1–12 */
  readonly month: number;
  readonly day: number;
}

export const planStarterPackName = 'Yellow Book year plan';

export const planStarterPackProvenance =
  'Drawn from the Yellow Book (GAGAS 2024); shops on another framework can adopt the plan and modify the activities to their purpose.';

// No row may fall on 29 February: the pack has to date cleanly in every year.
export const planStarterPack = [
  { code: 'QP-AFF', category: 'Independence', activity: 'Collect every staff member’s annual written independence affirmation and record receipt.', month: 1, day: 31 },
  { code: 'QP-POL', category: 'Policies', activity: 'Review the written quality-management policies and mark each one reviewed (annual reaffirmation).', month: 3, day: 31 },
  { code: 'QP-CPE-MID', category: 'CPE', activity: 'Mid-year CPE checkpoint — every auditor on pace for the 20-hour yearly minimum and the 80/24 two-year totals.', month: 6, day: 30 },
  { code: 'QP-INSP', category: 'Monitoring', activity: 'Perform an internal inspection of at least one completed engagement and record it on the Monitoring screen.', month: 9, day: 30 },
  { code: 'QP-REG', category: 'Monitoring', activity: 'Revisit the quality-management register — confirm objectives, risks, and responses still match how the shop operates.', month: 10, day: 31 },
  { code: 'QP-PR-CLOCK', category: 'Peer review', activity: 'Confirm where the organization stands on the external peer-review triennial clock; start readiness prep if a review falls due next year.', month: 10, day: 31 },
  { code: 'QP-CPE-YE', category: 'CPE', activity: 'Year-end CPE verification — confirm every auditor met the year’s hours and document the make-up plan for any shortfall.', month: 12, day: 10 },
  { code: 'QP-EVAL', category: 'Evaluation', activity: 'Perform and sign the annual evaluation of the system of quality management (GAGAS 5.60: at least annually).', month: 12, day: 15 },
] as const satisfies readonly PlanStarterRow[];

export interface DatedPlanRow {
  readonly year: number;
  readonly code: string;
  readonly category: PlanCategory;
  readonly activity: string;
  /** UTC midnight of the row's day in `year`. */
  readonly targetDate: Date;
}

/**
 * UTC midnight of (year, month, day), independent of the local zone.
 * Throws RangeError for a day the calendar does not have rather than rolling
 * it into the next month.
 */
export function planTargetDate(year: number, month: number, day: number): Date {
  if (!Number.isInteger(year) || !Number.isInteger(month) || !Number.isInteger(day)) {
    throw new RangeError(`invalid plan date ${year}-${month}-${day}`);
  }
  const date = new Date(Date.UTC(2000, 0, 1));
  // setUTCFullYear, unlike Date.UTC, does not map years 0–99 onto 1900–1999.
  date.setUTCFullYear(year, month - 1, day);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) {
    throw new RangeError(`invalid plan date ${year}-${month}-${day}`);
  }
  return date;
}

export function planItemForYear(row: PlanStarterRow, year: number): DatedPlanRow {
  return {
    year,
    code: row.code,
    category: row.category,
    activity: row.activity,
    targetDate: planTargetDate(year, row.month, row.day),
  };
}
