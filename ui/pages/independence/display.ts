// Texts the page prints, apart from the assessment's own.

/** A stored calendar day in the system locale, read in UTC so it never shifts: "May 20, 2026". */
export function shownDay(date: Date, locale?: string): string {
  return date.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric', timeZone: 'UTC' });
}

export const sectionLabels = {
  orgAssessments: 'Engagement independence assessments',
  teamStatements: 'Engagement team independence statements',
  annualAffirmations: 'Annual staff independence affirmations',
  teamCard: 'Engagement team & independence statements',
  blankStatementTitle: 'Independence Statement',
} as const;

export const AFFIRMATION_TEXT =
  'I affirm that I am familiar with the independence requirements of Government Auditing Standards (GAGAS, Chapter 3), ' +
  'and that, except as disclosed below, I am independent \u2014 in mind and appearance \u2014 with respect to the entities ' +
  'and programs audited by this organization. I have considered the seven categories of threats to independence ' +
  '(self-interest, self-review, bias, familiarity, undue influence, management participation, and structural), and I ' +
  'will promptly disclose to the head of the audit organization any circumstance arising during the year that could ' +
  'impair, or appear to impair, my independence.';

export const STATEMENT_TEXT =
  'I affirm that I am independent \u2014 in mind and appearance \u2014 with respect to this engagement and the entity ' +
  'audited, as required by Government Auditing Standards (GAGAS, Chapter 3). I have considered the seven categories of ' +
  'threats to independence (self-interest, self-review, bias, familiarity, undue influence, management participation, ' +
  'and structural) as they relate to my role on this engagement, and except as disclosed below, I have identified none ' +
  'that are significant to me. I will promptly disclose to the engagement lead or the head of the audit organization ' +
  'any circumstance arising during the engagement that could impair, or appear to impair, my independence.';

/** The blank forms' sub-title when no organisation name is set. */
export function organizationLine(name: string): string {
  return name.trim() === '' ? 'Audit organization' : name;
}

export { messageOf } from '../../kit/notices';
