// Where an engagement's independence assessment stands, as its card says it.
import type { IndependenceAssessment } from '../../client/records/engagements';
import { isGagasCategory } from '../../client/records/engagements';

// Which assessment is the engagement's: the rule every page that shows it shares.
export { assessmentOf } from '../../client/rules/independence-standing';

export type LineTone = 'muted' | 'amber' | 'red' | 'green';

export interface IndependenceLine {
  label: string;
  tone: LineTone;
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
