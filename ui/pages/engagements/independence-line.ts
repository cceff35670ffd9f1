// Where an engagement's independence assessment stands, as its card says it.
import type { IndependenceAssessment } from '../../client/records/engagements';
import { isGagasCategory } from '../../client/records/engagements';

export type LineTone = 'muted' | 'amber' | 'red' | 'green';

export interface IndependenceLine {
  label: string;
  tone: LineTone;
}

/** An engagement's assessment is the oldest one recorded for it; `assessments` come oldest first. */
export function assessmentOf(
  engagementId: string,
  assessments: readonly IndependenceAssessment[],
): IndependenceAssessment | undefined {
  return assessments.find((assessment) => assessment.auditId === engagementId);
}

export function independenceLine(category: string, assessment: IndependenceAssessment | undefined): IndependenceLine {
  if (!isGagasCategory(category)) return { label: 'Not required', tone: 'muted' };
  if (!assessment) return { label: 'Not yet assessed', tone: 'amber' };
  switch (assessment.determination) {
    case 'NotIndependent':
      return { label: 'Not independent \u2014 reassign or decline (GAGAS Ch. 3)', tone: 'red' };
    case 'Independent':
      return { label: 'Independent', tone: 'green' };
    case 'IndependentWithSafeguards':
      return { label: 'Independent with safeguards', tone: 'amber' };
    default:
      return { label: assessment.status, tone: 'muted' };
  }
}
