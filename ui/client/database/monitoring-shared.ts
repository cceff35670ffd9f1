// Pieces shared by the monitoring record groups.

/**
 * A date as it will be stored. An invalid date becomes text that fails the
 * date rule, so the check before writing reports it instead of a RangeError.
 */
export function storedDateText(value: unknown): unknown {
  if (!(value instanceof Date)) return value;
  return Number.isNaN(value.getTime()) ? 'Invalid Date' : value.toISOString();
}
