// How engagements read on every page that lists them.
import type { EngagementCategory, EngagementStatus } from '../client/conventions/value-sets';
import type { PillTone } from './pill';

const categoryLabels: Record<EngagementCategory, string> = {
  PerformanceAudit: 'Performance audit',
  FinancialAudit: 'Financial audit',
  AttestationEngagement: 'Attestation engagement',
  NonGagasEngagement: 'Non-GAGAS engagement',
};

/** "Performance audit"…; a stored value outside the list reads as itself. */
export function categoryLabel(category: string): string {
  return categoryLabels[category as EngagementCategory] ?? category;
}

export const statusTones: Record<EngagementStatus, PillTone> = {
  Planned: 'steel',
  Active: 'green',
  Closed: 'muted',
  Cancelled: 'red',
};

/** "Parks & Recreation · Financial audit", a dash when no entity is stored. */
export function entityLine(engagement: { entity?: string | null; category: string }): string {
  return `${engagement.entity || '\u2014'} \u00b7 ${categoryLabel(engagement.category)}`;
}
