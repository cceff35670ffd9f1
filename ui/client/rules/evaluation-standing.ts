// Where the annual evaluation stands, read the same by the evaluation page
// and the home page: which evaluation is the year's, whether it is signed,
// and which of its deficiencies still await remediation.
import type { QualityDeficiency, QualityEvaluation } from '../records/monitoring';

/** The period label an audit year's evaluation is started with: "FY2026". */
export const periodLabelFor = (year: number): string => `FY${year}`;

/** The audit year's evaluation: the one labelled for that year, if it has been started. */
export function evaluationOfYear<Evaluation extends Pick<QualityEvaluation, 'periodLabel'>>(
  evaluations: readonly Evaluation[],
  year: number,
): Evaluation | undefined {
  const label = periodLabelFor(year);
  return evaluations.find((evaluation) => evaluation.periodLabel === label);
}

export function isSigned(evaluation: Pick<QualityEvaluation, 'status'>): boolean {
  return evaluation.status === 'Signed';
}

/**
 * The deficiencies that signed evaluations concluded on and that still await
 * remediation. A draft's deficiencies are still being written: they count
 * only once their evaluation is signed.
 */
export function openSignedDeficiencies(
  evaluations: readonly Pick<QualityEvaluation, 'id' | 'status'>[],
  deficiencies: readonly QualityDeficiency[],
): QualityDeficiency[] {
  const signed = new Set(evaluations.filter(isSigned).map((evaluation) => evaluation.id));
  return deficiencies.filter((deficiency) => signed.has(deficiency.evaluationId) && deficiency.remediatedAt === null);
}
