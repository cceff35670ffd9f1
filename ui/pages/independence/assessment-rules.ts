// What the editor and the summary need to know about one assessment: which
// threats are present, whether their safeguards are written down, and what
// still stands between it and "Completed".
import { threatLabels, type Determination, type ThreatKey } from '../../client/conventions/value-sets';
import type { Threats } from '../../client/records/engagements';
import type { PillTone } from '../../kit/pill';

export const threatTable: ReadonlyArray<{ key: ThreatKey; label: string; description: string }> = [
  {
    key: 'SelfInterest',
    label: threatLabels.SelfInterest,
    description: "A financial or other interest that could affect the auditor's judgment or behavior.",
  },
  {
    key: 'SelfReview',
    label: threatLabels.SelfReview,
    description: 'Auditing the result of work the audit organization or individual previously performed.',
  },
  {
    key: 'Bias',
    label: threatLabels.Bias,
    description: 'Political, ideological, social, or other convictions that could affect objectivity.',
  },
  {
    key: 'Familiarity',
    label: threatLabels.Familiarity,
    description: 'Long or close relationship with the audited entity that could impair objectivity.',
  },
  {
    key: 'UndueInfluence',
    label: threatLabels.UndueInfluence,
    description: 'Pressure from management, governance, or external parties to alter conclusions or scope.',
  },
  {
    key: 'ManagementParticipation',
    label: threatLabels.ManagementParticipation,
    description: 'Performing functions that constitute management responsibilities for the audited entity.',
  },
  {
    key: 'Structural',
    label: threatLabels.Structural,
    description: 'Organizational placement of the audit function that may impair independence in fact or appearance.',
  },
];

export const determinationLabels: Record<Determination, string> = {
  Independent: 'Independent',
  IndependentWithSafeguards: 'Independent with safeguards',
  NotIndependent: 'Not independent',
};

export const determinationTones: Record<Determination, PillTone> = {
  Independent: 'green',
  IndependentWithSafeguards: 'amber',
  NotIndependent: 'red',
};

/** Safeguards typed in the open editor but perhaps not stored yet, by threat. */
export type SafeguardDrafts = Partial<Record<ThreatKey, string>>;

export function threatsIdentified(threats: Threats): boolean {
  return Object.values(threats).some((entry) => entry.isPresent);
}

/** Every present threat has safeguards that are more than blanks; a draft, when given, stands for the stored text. */
export function safeguardsDocumented(threats: Threats, drafts: SafeguardDrafts = {}): boolean {
  return (Object.keys(threats) as ThreatKey[]).every((key) => {
    const entry = threats[key];
    if (!entry.isPresent) return true;
    const text = drafts[key] ?? entry.safeguards ?? '';
    return text.trim() !== '';
  });
}

export const MISSING_SAFEGUARDS = 'document safeguards for every present threat';
export const MISSING_DETERMINATION = 'select a determination';

export interface CompletionInput {
  threats: Threats;
  determination: Determination | null;
}

/** What is still missing before "Mark Completed", in the order the hint names it. */
export function missingForCompletion(assessment: CompletionInput, drafts: SafeguardDrafts = {}): string[] {
  const missing: string[] = [];
  if (!safeguardsDocumented(assessment.threats, drafts)) missing.push(MISSING_SAFEGUARDS);
  if (assessment.determination === null) missing.push(MISSING_DETERMINATION);
  return missing;
}

export function readyToComplete(assessment: CompletionInput, drafts: SafeguardDrafts = {}): boolean {
  return missingForCompletion(assessment, drafts).length === 0;
}

/** "To complete: select a determination." — null once nothing is missing. */
export function completionHint(assessment: CompletionInput, drafts: SafeguardDrafts = {}): string | null {
  const missing = missingForCompletion(assessment, drafts);
  return missing.length === 0 ? null : `To complete: ${missing.join(' and ')}.`;
}
