// "Needs attention": the items whose condition holds, in their fixed order.
import { periodLabelFor } from '../../client/rules/evaluation-standing';
import type { PageId } from '../../shell/pages';
import type { DashboardFigures } from './dashboard-figures';

export interface AttentionItem {
  text: string;
  tone: 'red' | 'amber';
  opens: PageId;
}

/** One text for one, another for the rest. */
const counted = (n: number, one: string, many: string): string => `${n} ${n === 1 ? one : many}`;

export function attentionItems(f: DashboardFigures): AttentionItem[] {
  const items: AttentionItem[] = [];
  const add = (when: boolean, text: string, tone: AttentionItem['tone'], opens: PageId) => {
    if (when) items.push({ text, tone, opens });
  };
  const toAssess = f.gagasEngagements - f.assessed;
  add(
    f.notIndependent > 0,
    `${counted(f.notIndependent, 'engagement is', 'engagements are')} marked Not independent \u2014 reassign or decline (GAGAS Ch. 3).`,
    'red',
    'independence',
  );
  add(f.overdueFindings > 0, `${counted(f.overdueFindings, 'finding is', 'findings are')} past due.`, 'red', 'findings');
  add(f.peerReview.status === 'overdue', 'External peer review is past the triennial deadline.', 'red', 'monitoring');
  add(
    toAssess > 0,
    `${counted(toAssess, 'GAGAS engagement still needs', 'GAGAS engagements still need')} an independence assessment.`,
    'amber',
    'independence',
  );
  add(
    f.cpeShort > 0,
    `${counted(f.cpeShort, 'auditor', 'auditors')} finished a year under the 20-hour CPE minimum.`,
    'amber',
    'staff',
  );
  add(f.peerReview.status === 'dueSoon', 'External peer review is due within six months.', 'amber', 'monitoring');
  add(
    f.peerReview.status === 'none',
    'No external peer review on file \u2014 record the most recent one to start the triennial clock.',
    'amber',
    'monitoring',
  );
  add(
    f.openDeficiencies > 0,
    `${counted(f.openDeficiencies, 'deficiency', 'deficiencies')} from a signed QM evaluation ${
      f.openDeficiencies === 1 ? 'still awaits' : 'still await'
    } remediation.`,
    'amber',
    'evaluation',
  );
  add(
    f.missingAffirmations > 0,
    `${counted(f.missingAffirmations, 'staff member hasn\u2019t', 'staff members haven\u2019t')} affirmed independence for ${f.year}.`,
    'amber',
    'independence',
  );
  add(
    f.outstandingStatements > 0,
    `${counted(f.outstandingStatements, 'engagement independence statement is', 'engagement independence statements are')} outstanding.`,
    'amber',
    'independence',
  );
  add(
    f.planLate > 0,
    f.planLate === 1
      ? '1 quality-plan activity is past its target date.'
      : `${f.planLate} quality-plan activities are past their target date.`,
    'amber',
    'plan',
  );
  add(f.objectives === 0, 'The quality-management register is empty \u2014 load the GAGAS starter pack.', 'amber', 'quality');
  add(f.policies === 0, 'No written QM policies on file \u2014 load the policy starter pack.', 'amber', 'policies');
  add(
    f.evaluation === undefined && f.yearEngagements > 0,
    `The ${periodLabelFor(f.year)} QM evaluation hasn\u2019t been started.`,
    'amber',
    'evaluation',
  );
  return items;
}
