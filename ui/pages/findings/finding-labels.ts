// How a finding's severity, status, category and elements read.
import type { FindingFramework, FindingSeverity, FindingStatus } from '../../client/records/findings';
import type { PillTone } from '../../kit/pill';

export const severityTones: Record<FindingSeverity, PillTone> = {
  Low: 'green',
  Medium: 'amber',
  High: 'orange',
  Critical: 'red',
};

export const statusLabels: Record<FindingStatus, string> = {
  Draft: 'Draft',
  Open: 'Open',
  InRemediation: 'In remediation',
  Remediated: 'Remediated',
  Closed: 'Closed',
  Cancelled: 'Cancelled',
};

export const statusTones: Record<FindingStatus, PillTone> = {
  Draft: 'muted',
  Open: 'steel',
  InRemediation: 'amber',
  Remediated: 'green',
  Closed: 'muted',
  Cancelled: 'muted',
};

/** Offered after "—" (none). */
export const findingCategories = [
  'Control Deficiency',
  'IT Security',
  'Cash Handling & Revenue',
  'HR Controls',
  'Public Records & Privacy',
  'Operational Risk',
  'Vendor & Procurement',
  'Federal Grant Compliance',
  'Fraud Risk',
] as const;

export const NO_CATEGORY = '\u2014';

export const elementFields = ['condition', 'criteria', 'cause', 'consequence', 'corrective'] as const;
export type ElementField = (typeof elementFields)[number];

const elementLabels: Record<FindingFramework, Record<ElementField, string>> = {
  GAGAS: { condition: 'Condition', criteria: 'Criteria', cause: 'Cause', consequence: 'Effect', corrective: 'Recommendation' },
  IIA: { condition: 'Condition', criteria: 'Criteria', cause: 'Cause', consequence: 'Consequence', corrective: 'Corrective action' },
};

export function elementLabel(framework: FindingFramework, field: ElementField): string {
  return elementLabels[framework][field];
}

export const MANAGEMENT_RESPONSE = 'Management response';

// One formatter per locale: building one per date cost about a millisecond
// each, seconds for a register of thousands.
const dateFormats = new Map<string, Intl.DateTimeFormat>();

/** The system locale's date with a short month, read in UTC so a stored day never shifts: "Mar 5, 2026". */
export function findingDateText(date: Date, locale?: string): string {
  const key = locale ?? '';
  let format = dateFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { timeZone: 'UTC', year: 'numeric', month: 'short', day: 'numeric' });
    dateFormats.set(key, format);
  }
  return format.format(date);
}
