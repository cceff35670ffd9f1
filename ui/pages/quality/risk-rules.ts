// The register's rules: how a risk is rated, what the seeding reports, and
// how many starter objectives are missing.
import type { RiskLevel } from '../../client/conventions/value-sets';
import type { QualityObjective } from '../../client/records/quality';
import { missingStarterRows } from '../../content/starter-missing';
import { objectiveStarterPack } from '../../content/objective-starter-pack';
import type { PillTone } from '../../kit/pill';

const weights: Record<RiskLevel, number> = { Low: 1, Medium: 2, High: 3 };

/** Likelihood weight × impact weight: 6 or more is High, 3 to 5 Medium, else Low. Never stored. */
export function riskRating(likelihood: RiskLevel, impact: RiskLevel): RiskLevel {
  // A stored level outside the set weighs as Low rather than rating NaN.
  const score = (weights[likelihood] ?? 1) * (weights[impact] ?? 1);
  if (score >= 6) return 'High';
  if (score >= 3) return 'Medium';
  return 'Low';
}

export const ratingTones: Record<RiskLevel, PillTone> = { High: 'red', Medium: 'amber', Low: 'green' };

/** Starter objectives whose code matches no objective in the register. */
export function missingObjectiveCount(objectives: readonly Pick<QualityObjective, 'code'>[]): number {
  return missingStarterRows(objectiveStarterPack, objectives.map((objective) => objective.code)).length;
}

export function seedSuccessText(added: number, skippedExisting: number): string {
  const extra = skippedExisting !== 0 ? ` (${skippedExisting} already present)` : '';
  return `Added ${added} GAGAS objective${added === 1 ? '' : 's'}${extra}.`;
}
