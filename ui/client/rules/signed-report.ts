// The frozen content of a signed evaluation: what its content digest covers,
// built the same way when it is signed and whenever it is checked. The
// remediation date is left out on purpose: it keeps moving after signing,
// and the report shows it as current status, not as signed content.
import { dayText } from '../conventions/dates';
import type { DataClient } from '../data-client';
import { evidenceDigest } from '../evidence/evidence-digest';
import type { QualityDeficiency, QualityEvaluation, RegisterSnapshot } from '../records/monitoring';

/** Names this shape of content; a change to the shape gets a new marker, never a silent change. */
export const SIGNED_REPORT_FORMAT = 'tessary-qc-report/1';

/** How many times signing reads the draft again when its deficiencies change under it. */
export const SIGNING_ATTEMPTS = 3;
export const DEFICIENCIES_KEPT_CHANGING =
  'the evaluation\u2019s deficiencies kept changing while it was being signed; it was not signed';

export type SignedEvaluationFields = Pick<
  QualityEvaluation,
  'id' | 'periodLabel' | 'conclusion' | 'conclusionBasis' | 'signedByName' | 'signedByTitle' | 'signedAt' | 'registerSnapshot'
>;

export type SignedDeficiencyFields = Pick<
  QualityDeficiency,
  'id' | 'component' | 'severity' | 'description' | 'rootCause' | 'remediation'
>;

export interface SignedReportContent {
  format: typeof SIGNED_REPORT_FORMAT;
  evaluation: Pick<QualityEvaluation, 'id' | 'periodLabel' | 'conclusion' | 'conclusionBasis'>;
  signer: { name: string | null; title: string | null };
  /** The day of signing, YYYY-MM-DD. */
  signedOn: string | null;
  /** By id, so the order rows come back in never matters. */
  deficiencies: SignedDeficiencyFields[];
  register: RegisterSnapshot | null;
}

/** The content a signed evaluation's digest is taken over. */
export function signedReportContent(
  evaluation: SignedEvaluationFields,
  deficiencies: readonly SignedDeficiencyFields[],
): SignedReportContent {
  return {
    format: SIGNED_REPORT_FORMAT,
    evaluation: {
      id: evaluation.id,
      periodLabel: evaluation.periodLabel,
      conclusion: evaluation.conclusion,
      conclusionBasis: evaluation.conclusionBasis,
    },
    signer: { name: evaluation.signedByName, title: evaluation.signedByTitle },
    signedOn: evaluation.signedAt ? dayText(evaluation.signedAt) : null,
    deficiencies: [...deficiencies]
      .sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
      .map((d) => ({
        id: d.id,
        component: d.component,
        severity: d.severity,
        description: d.description,
        rootCause: d.rootCause,
        remediation: d.remediation,
      })),
    register: evaluation.registerSnapshot,
  };
}

/** The deficiency ids a digest was taken over, sorted: what the signing write checks are still the set stored. */
export const deficiencyIdSet = (deficiencies: readonly { id: string }[]): string[] =>
  deficiencies.map((d) => d.id).sort();

/**
 * Runs one signing attempt after another while an attempt reports that the
 * draft's deficiencies changed between hashing and writing (it returns
 * undefined); a wrong digest is never stored, and after a few tries signing gives up.
 */
export async function signWhileDeficienciesHold<T>(attempt: () => Promise<T | undefined>): Promise<T> {
  for (let tried = 0; tried < SIGNING_ATTEMPTS; tried++) {
    const signed = await attempt();
    if (signed !== undefined) return signed;
  }
  throw new Error(DEFICIENCIES_KEPT_CHANGING);
}

/** Printed in place of the digest line when the stored record no longer matches its digest. */
export const RECORD_CHANGED_LINE = 'Record changed after signing \u2014 this copy does not match its digest';

/**
 * The signed evaluations (of those `wanted`), read afresh, whose stored record
 * no longer hashes to the digest taken at signing: changed outside the
 * application. One signed before digests were kept has nothing to compare.
 */
export async function changedSignedEvaluations(
  client: Pick<DataClient, 'listQualityEvaluations' | 'listQualityDeficiencies'>,
  wanted: (evaluation: QualityEvaluation) => boolean = () => true,
): Promise<QualityEvaluation[]> {
  const signed = (await client.listQualityEvaluations()).filter(
    (evaluation) => evaluation.status === 'Signed' && evaluation.contentDigest !== null && wanted(evaluation),
  );
  if (signed.length === 0) return [];
  const deficiencies = await client.listQualityDeficiencies();
  const changed: QualityEvaluation[] = [];
  for (const evaluation of signed) {
    const own = deficiencies.filter((deficiency) => deficiency.evaluationId === evaluation.id);
    if ((await evidenceDigest(signedReportContent(evaluation, own))) !== evaluation.contentDigest) changed.push(evaluation);
  }
  return changed;
}
