// The module tiles: what each shows for the year, and the page it opens.
import { isSigned, periodLabelFor } from '../../client/rules/evaluation-standing';
import { shortDateText } from '../../kit/shown-date';
import type { PageId } from '../../shell/pages';
import type { DashboardFigures } from './dashboard-figures';

export interface Tile {
  opens: PageId;
  value: string;
  sub: string;
  flag?: { text: string; tone: 'red' | 'amber' };
}

const plural = (n: number, one: string, many: string): string => (n === 1 ? one : many);

/** "Jun 2026": short month and year, read in UTC. */
function monthYear(date: Date): string {
  return date.toLocaleDateString(undefined, { timeZone: 'UTC', month: 'short', year: 'numeric' });
}

const dueValues = { none: '\u2014', current: 'Current', dueSoon: 'Due soon', overdue: 'Overdue' } as const;

export function dashboardTiles(f: DashboardFigures): Tile[] {
  const Y = f.year;
  const toAssess = f.gagasEngagements - f.assessed;
  const tiles: Tile[] = [];

  tiles.push({ opens: 'engagements', value: String(f.yearEngagements), sub: `${f.activeEngagements} active in ${Y}` });

  tiles.push({
    opens: 'independence',
    value: f.gagasEngagements === 0 ? '\u2014' : `${f.assessed} of ${f.gagasEngagements}`,
    sub: f.gagasEngagements === 0 ? `no GAGAS engagements in ${Y}` : 'GAGAS engagements assessed',
    ...(f.notIndependent > 0
      ? { flag: { text: `${f.notIndependent} not independent`, tone: 'red' as const } }
      : toAssess > 0
        ? { flag: { text: `${toAssess} to assess`, tone: 'amber' as const } }
        : {}),
  });

  tiles.push({
    opens: 'findings',
    value: String(f.openFindings),
    sub: `open in ${Y}`,
    ...(f.overdueFindings > 0 ? { flag: { text: `${f.overdueFindings} overdue`, tone: 'red' as const } } : {}),
  });

  tiles.push({
    opens: 'staff',
    value: String(f.activeStaff),
    sub: plural(f.activeStaff, 'active auditor', 'active auditors'),
    ...(f.cpeShort > 0 ? { flag: { text: `${f.cpeShort} under 20 h/yr`, tone: 'amber' as const } } : {}),
  });

  tiles.push({
    opens: 'quality',
    value: String(f.objectives),
    sub: `objectives \u00b7 ${f.risks} risks \u00b7 ${f.responses} responses`,
    ...(f.objectives === 0 ? { flag: { text: 'load the starter pack', tone: 'amber' as const } } : {}),
  });

  tiles.push({
    opens: 'policies',
    value: String(f.policies),
    sub:
      f.policies === 0
        ? 'the documents reviewers ask for first'
        : `${plural(f.policies, 'written policy', 'written policies')} \u00b7 ${f.reviewedPolicies} reviewed`,
    ...(f.policies === 0 ? { flag: { text: 'load the starter pack', tone: 'amber' as const } } : {}),
  });

  tiles.push({
    opens: 'plan',
    value: f.planTotal === 0 ? '\u2014' : `${f.planDone} of ${f.planTotal}`,
    sub: f.planTotal === 0 ? `no ${Y} plan yet` : `${Y} quality activities performed`,
    ...(f.planLate > 0
      ? { flag: { text: `${f.planLate} past target`, tone: 'amber' as const } }
      : f.planTotal === 0
        ? { flag: { text: 'load the year plan', tone: 'amber' as const } }
        : {}),
  });

  tiles.push({
    opens: 'committee',
    value: String(f.communications),
    sub: `${plural(f.communications, 'communication', 'communications')} to governance in ${Y} \u00b7 ${f.members} ${plural(
      f.members,
      'member',
      'members',
    )}`,
    ...(f.members === 0 ? { flag: { text: 'add your committee', tone: 'amber' as const } } : {}),
  });

  let monitoringSub = 'peer review';
  if (f.peerReview.nextDue) monitoringSub += ` \u00b7 next due ${monthYear(f.peerReview.nextDue)}`;
  monitoringSub += ` \u00b7 ${f.openInspections} open ${plural(f.openInspections, 'inspection', 'inspections')}`;
  tiles.push({
    opens: 'monitoring',
    value: dueValues[f.peerReview.status],
    sub: monitoringSub,
    ...(f.peerReview.status === 'overdue'
      ? { flag: { text: 'peer review overdue', tone: 'red' as const } }
      : f.peerReview.status === 'none'
        ? { flag: { text: 'no review on file', tone: 'amber' as const } }
        : {}),
  });

  const evaluation = f.evaluation;
  tiles.push({
    opens: 'evaluation',
    value: evaluation ? (isSigned(evaluation) ? 'Signed' : 'Draft') : 'Not started',
    sub:
      evaluation && isSigned(evaluation) && evaluation.signedAt
        ? `${periodLabelFor(Y)} \u00b7 signed ${shortDateText(evaluation.signedAt)}`
        : `${periodLabelFor(Y)} annual conclusion`,
    ...(!evaluation && f.yearEngagements > 0 ? { flag: { text: 'start it', tone: 'amber' as const } } : {}),
  });

  tiles.push({ opens: 'packet', value: 'Print', sub: 'the whole picture as one PDF' });
  return tiles;
}
