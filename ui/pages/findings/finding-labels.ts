// How a finding's severity, status, category and elements read.
import type { FindingFramework, FindingSeverity, FindingStatus } from '../../client/records/findings';
import type { PillTone } from '../../kit/pill';
import { shortDateText } from '../../kit/shown-date';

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

/** The system locale's date with a short month, read in UTC: "Mar 5, 2026". */
export const findingDateText = shortDateText;
