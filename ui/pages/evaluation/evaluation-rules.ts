// The annual evaluation's wording and checks, kept apart from the screens so
// the report, the signing card and the tests read the same rules.
import { evaluationConclusions, deficiencySeverities } from '../../client/conventions/value-sets';
import type { EvaluationConclusion, DeficiencySeverity } from '../../client/conventions/value-sets';
import type {
  EvaluationSignature,
  QualityDeficiency,
  QualityDeficiencyInput,
  QualityEvaluation,
  RegisterSnapshot,
  SnapshotObjective,
  SnapshotResponse,
  SnapshotRisk,
} from '../../client/records/monitoring';
import type { SqmComponentKey } from '../../content/sqm-components';
import { componentLabel, sqmComponents } from '../../content/sqm-components';

export interface Conclusion {
  value: EvaluationConclusion;
  label: string;
  statement: string;
}

const conclusionWords: Record<EvaluationConclusion, Omit<Conclusion, 'value'>> = {
  Achieves: {
    label: 'Provides reasonable assurance',
    statement:
      'The system of quality management provides reasonable assurance that the objectives of the system are being achieved.',
  },
  AchievesExceptFor: {
    label: 'Reasonable assurance except for',
    statement:
      'Except for the matters described in the identified deficiencies, the system of quality management provides ' +
      'reasonable assurance that the objectives of the system are being achieved.',
  },
  DoesNotAchieve: {
    label: 'Does not provide reasonable assurance',
    statement:
      'The system of quality management does not provide reasonable assurance that the objectives of the system are ' +
      'being achieved.',
  },
};

/** In the order the signing form offers them. */
export const conclusions: readonly Conclusion[] = evaluationConclusions.map((value) => ({ value, ...conclusionWords[value] }));

/** Null for a value outside the set, so a stored oddity shows as itself rather than crashing the report. */
export function conclusionOf(value: string | null): Conclusion | null {
  return conclusions.find((conclusion) => conclusion.value === value) ?? null;
}

export const severities: readonly { value: DeficiencySeverity; label: string }[] = deficiencySeverities.map((value) => ({
  value,
  label: value === 'SevereDeficiency' ? 'Severe deficiency' : 'Deficiency',
}));

export function severityLabel(value: string): string {
  return severities.find((severity) => severity.value === value)?.label ?? value;
}

// Which evaluation is the year's and whether it is signed: shared with the home page.
export { evaluationOfYear, isSigned, periodLabelFor } from '../../client/rules/evaluation-standing';

export function duplicateLabelText(label: string): string {
  return `An evaluation for ${label} already exists \u2014 select it in the list above.`;
}

export const NO_DEFICIENCIES_TEXT = 'No deficiencies recorded \u2014 the SQM is concluded to operate without exception.';
export const DEFAULT_SIGNER_TITLE = 'Audit organization head';

// The content digest: printed in the report's footer, checked by the verify card.
export const DIGEST_LABEL = 'Content digest (SHA-256)';
export const EVALUATION_CHANGED_WARNING =
  'This signed evaluation was changed after it was signed: the stored record no longer matches its content digest. ' +
  'A printed copy says \u201cRecord changed after signing\u201d in place of the digest.';
export const NO_DIGEST_FOOTER = 'Content digest: none (signed before content digests were kept)';
export const VERIFY_TITLE = 'Verify a printed report';
export const VERIFY_INTRO =
  'Type or paste the content digest from the footer of a printed Quality Control Report. It is compared with the ' +
  'digest stored when this evaluation was signed, and the stored record is hashed again to check that it has not ' +
  'changed since.';
export const NO_DIGEST_VERIFY_TEXT =
  'This evaluation was signed before content digests were kept, so there is no digest to check a printout against.';
export const TYPED_DIGEST_INVALID = 'Enter the 64 hexadecimal digits printed after \u201cContent digest (SHA-256):\u201d.';
export const TYPED_MATCH_TEXT = 'The printed digest matches this signed evaluation.';
export const TYPED_MISMATCH_TEXT =
  'The printed digest does not match this signed evaluation: the printout is of another evaluation, or was altered.';
export const RECORD_INTACT_TEXT = 'The stored record still hashes to the digest stored at signing: it has not changed since.';
export const RECORD_CHANGED_TEXT =
  'Warning: the stored record no longer hashes to the digest stored at signing. It was changed outside the ' +
  'application after signing; do not rely on it as the signed evaluation.';

/** "20 March 2026" or "March 20, 2026" by the user's locale, read in UTC. */
export function longDate(date: Date, locale?: string): string {
  return date.toLocaleDateString(locale, { year: 'numeric', month: 'long', day: 'numeric', timeZone: 'UTC' });
}

export interface SigningInput {
  conclusion: EvaluationConclusion;
  basis: string;
  name: string;
  title: string;
}

/** The trimmed signature, or the first message in the order the card checks. */
export function checkSigning(input: SigningInput): { signature: EvaluationSignature } | { message: string } {
  const basis = input.basis.trim();
  const name = input.name.trim();
  const title = input.title.trim();
  if (basis === '') return { message: 'A written basis for the conclusion is required.' };
  if (name === '') return { message: 'Enter the name of the person signing.' };
  if (title === '') return { message: 'Enter the signer\u2019s title.' };
  return { signature: { conclusion: input.conclusion, conclusionBasis: basis, signedByName: name, signedByTitle: title } };
}

export interface DeficiencyFormValues {
  component: SqmComponentKey;
  severity: DeficiencySeverity;
  description: string;
  rootCause: string;
  remediation: string;
}

export const newDeficiencyValues = (): DeficiencyFormValues => ({
  component: 'GovernanceLeadership',
  severity: 'Deficiency',
  description: '',
  rootCause: '',
  remediation: '',
});

/** What is saved: trimmed, empty optional texts as null. */
export function checkDeficiency(
  evaluationId: string,
  values: DeficiencyFormValues,
): { input: QualityDeficiencyInput } | { message: string } {
  const description = values.description.trim();
  if (description === '') return { message: 'Describe the deficiency.' };
  const optional = (text: string) => (text.trim() === '' ? null : text.trim());
  return {
    input: {
      evaluationId,
      component: values.component,
      severity: values.severity,
      description,
      rootCause: optional(values.rootCause),
      remediation: optional(values.remediation),
    },
  };
}

export interface ComponentGroup<T> {
  key: string;
  label: string;
  items: T[];
}

/**
 * In component order, only the components that have items. A stored key the
 * page does not know still gets a group at the end, so nothing goes missing
 * from a signed report.
 */
export function groupByComponent<T extends { component: string }>(items: readonly T[]): ComponentGroup<T>[] {
  const known: string[] = sqmComponents.map((component) => component.key);
  const keys = [...known, ...new Set(items.map((item) => item.component).filter((key) => !known.includes(key)))];
  return keys
    .map((key) => ({ key, label: componentLabel(key), items: items.filter((item) => item.component === key) }))
    .filter((group) => group.items.length > 0);
}

export const deficienciesOf = (evaluationId: string, all: readonly QualityDeficiency[]): QualityDeficiency[] =>
  all.filter((deficiency) => deficiency.evaluationId === evaluationId);

export interface AppendixRisk {
  risk: SnapshotRisk;
  responses: SnapshotResponse[];
}
export interface AppendixObjective {
  objective: SnapshotObjective;
  risks: AppendixRisk[];
}

/** The snapshot when there is one, else the live register; nested objective → risk → response. */
export function appendixRegister(
  evaluation: Pick<QualityEvaluation, 'registerSnapshot'>,
  live: RegisterSnapshot,
): { asOfSigning: boolean; groups: ComponentGroup<AppendixObjective>[] } {
  const register = evaluation.registerSnapshot ?? live;
  const nested = register.objectives.map((objective) => ({
    component: objective.component,
    objective,
    risks: register.risks
      .filter((risk) => risk.objectiveId === objective.id)
      .map((risk) => ({ risk, responses: register.responses.filter((response) => response.riskId === risk.id) })),
  }));
  return {
    asOfSigning: evaluation.registerSnapshot !== null,
    groups: groupByComponent(nested).map((group) => ({
      ...group,
      items: group.items.map(({ objective, risks }) => ({ objective, risks })),
    })),
  };
}

export const organizationOrDefault = (name: string): string => (name.trim() === '' ? 'Your organization' : name);

/** "{title} · {date}", with a stand-in for an empty title. */
export function signatureLine(title: string | null, signedAt: Date | null, locale?: string): string {
  const shownTitle = title && title.trim() !== '' ? title : 'For the audit organization';
  return signedAt ? `${shownTitle} \u00b7 ${longDate(signedAt, locale)}` : shownTitle;
}
