// The eight SQM components of the 2024 Yellow Book, in the order every page
// groups and lists by. Stored records carry the key; screens show the label.

import { sqmComponentKeys, type SqmComponent as SqmComponentValue } from '../client/conventions/value-sets';

export { sqmComponentKeys };
export type SqmComponentKey = SqmComponentValue;

export interface SqmComponent {
  readonly key: SqmComponentKey;
  readonly label: string;
  readonly hint: string;
}

export const sqmComponents = [
  { key: 'RiskAssessmentProcess', label: 'Risk assessment process', hint: 'The process that sets quality objectives, identifies risks to them, and designs responses.' },
  { key: 'GovernanceLeadership', label: 'Governance & leadership', hint: 'Culture, accountability, and structure that put quality at the center of decisions.' },
  { key: 'EthicsIndependence', label: 'Ethics & independence', hint: 'Fulfilling GAGAS ethical requirements — independence, integrity, objectivity.' },
  { key: 'AcceptanceContinuance', label: 'Acceptance & continuance', hint: 'Judging whether the organization can perform an engagement in accordance with standards.' },
  { key: 'EngagementPerformance', label: 'Engagement performance', hint: 'Direction, supervision, review, consultation, and documentation on every engagement.' },
  { key: 'Resources', label: 'Resources', hint: 'Human, technological, and intellectual resources to perform quality engagements.' },
  { key: 'InformationCommunication', label: 'Information & communication', hint: 'Getting relevant, reliable information flowing within the organization and beyond it.' },
  { key: 'MonitoringRemediation', label: 'Monitoring & remediation', hint: 'Inspecting the system, finding deficiencies, fixing root causes — and the annual evaluation.' },
] as const satisfies readonly SqmComponent[];

// Objectives carried over from an older register without a component land here.
export const defaultSqmComponent: SqmComponentKey = 'RiskAssessmentProcess';

const labelByKey: ReadonlyMap<string, string> = new Map(
  sqmComponents.map((c) => [c.key, c.label]),
);

export function isSqmComponentKey(value: unknown): value is SqmComponentKey {
  return typeof value === 'string' && labelByKey.has(value);
}

// Takes any string so a stored value can be shown as is if it is not a known key.
export function componentLabel(key: string): string {
  return labelByKey.get(key) ?? key;
}
