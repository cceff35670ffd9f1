// The guide's fixed texts. Four pages are named by their navigation labels
// from the shared table, so the guide follows any change there.
import type { HostPlatform } from '../../client/host';
import type { PageId } from '../../shell/pages';

export type LabelOf = (page: PageId) => string;

export const GUIDE_INTRO =
  'Brellwick keeps your shop\u2019s Yellow Book quality management in one place \u2014 offline, on this machine. A typical cycle runs top to bottom through the sidebar.';

export const GUIDE_CLOSING = 'Everything you enter is saved locally on this machine. Provided by Brellwick.';

export function guideCycle(label: LabelOf): string[] {
  return [
    'Home \u2014 where you stand at a glance: what needs attention, and live counts for every module.',
    'Engagements \u2014 set up each audit you are performing.',
    `${label('independence')} \u2014 before fieldwork, assess the seven GAGAS threats on each engagement; as staffing firms up, assign the team and collect each member\u2019s signed statement; once a year, record each staff member\u2019s written independence affirmation.`,
    'Findings \u2014 record what you find, stated with the Five C elements.',
    'Risk Assessment \u2014 maintain your system-level quality objectives, risks, and responses.',
    'QM Policies \u2014 keep the written quality-management policies behind that register current.',
    `${label('plan')} \u2014 schedule the year\u2019s quality activities up front, then mark each one done as it happens.`,
    `${label('committee')} \u2014 record who governance is and log each report you deliver to them.`,
    'Staff & CPE \u2014 track each auditor\u2019s continuing education against the 80/24 requirement.',
    'Monitoring \u2014 inspect completed engagements internally and record your external peer reviews (the triennial GAGAS requirement).',
    `${label('evaluation')} \u2014 once a year, conclude on your quality-management system and sign the QC report.`,
    'Peer Review Packet \u2014 when a peer reviewer asks, print the whole picture as one PDF.',
  ];
}

export interface GuideSection {
  title: string;
  body: string;
}

/** How the program leaves a computer, in that system's words. */
const removing = (platform: HostPlatform | null) => (platform === 'linux' ? 'removing the package' : 'uninstalling');

export function guideSections(label: LabelOf, platform: HostPlatform | null = 'windows'): GuideSection[] {
  return [
    {
      title: 'Home',
      body:
        'Your landing dashboard. The \u201cneeds attention\u201d list gathers everything that wants action: overdue findings, engagements whose independence is not yet assessed, a Not independent determination, missing annual affirmations, outstanding engagement statements, plan activities past their target date, auditors under the 20-hour CPE minimum, the peer-review clock, unremediated deficiencies of a signed evaluation, and where the annual evaluation stands. Below it, tiles give live counts for the selected audit year. Click any item or tile to open its screen.',
    },
    {
      title: 'Engagements',
      body:
        'The register of your audits: title, entity or department, category and status. The category decides whether a GAGAS independence assessment is required \u2014 Performance, Financial and Attestation engagements need one, Non-GAGAS engagements do not \u2014 and each card shows where its independence assessment stands.',
    },
    {
      title: label('independence'),
      body:
        'GAGAS Chapter 3 in three records. Per engagement: start an assessment, mark each of the seven threats Present or None, document a safeguard for every present threat, choose a determination and mark it completed \u2014 completion stays blocked until every present threat has a safeguard and a determination is set. Per team member: assign staff with an optional role, print a blank statement, and record the date each signed statement comes in; outstanding statements show on the dashboard. Once a year: record each staff member\u2019s affirmation, tracked by the card at the top, with a printable blank form that carries your organization\u2019s name. The signed paper stays in your files; all three records go into the Peer Review Packet.',
    },
    {
      title: 'Findings',
      body:
        'Issues raised on an engagement, with severity, category and dates, stated with the Five C elements. Findings are numbered automatically (F-001, F-002 \u2026) and take their framework from the engagement. A finding past its due date is flagged overdue, and moving it to Remediated or Closed stamps the resolution date.',
    },
    {
      title: 'Risk Assessment',
      body:
        'Your risk-based system of quality management: quality objectives, the risks to each, graded by likelihood \u00d7 impact, and your responses. Load the GAGAS starter pack as a baseline and tailor it. Deleting an objective removes its risks and responses with it.',
    },
    {
      title: 'QM Policies',
      body:
        'The written policies behind your register: a starter pack of eight adoptable policies, one per SQM component, each fully editable, and you can add your own. \u201cMark reviewed\u201d stamps the annual-review date, and a policy not reviewed for over a year is flagged. All policies print in full in the Peer Review Packet.',
    },
    {
      title: label('plan'),
      body:
        'The year\u2019s quality activities, scheduled ahead: load the Yellow Book year plan of eight dated activities or write your own, each with an owner and a target date, and mark each done with an optional evidence note. Late activities surface on the Home screen. The header\u2019s audit year selects the plan shown, and the packet prints the plan as planned against performed.',
    },
    {
      title: label('committee'),
      body:
        'Your governance body\u2019s roster \u2014 with an optional role and term dates, not tied to a year \u2014 and the log of communications to it (date, type, what was reported, how), which follows the header\u2019s audit year. Both print in the Peer Review Packet.',
    },
    {
      title: 'Staff & CPE',
      body:
        'GAGAS asks for 80 hours of CPE in each two-year period, 24 of them government-specific, and at least 20 in each year: a 70/10 split fails even though the total passes. The bars cover the two-year window ending with the selected year; Government hours count toward both targets, General toward the 80 only, and Other toward neither. The ring shows progress toward 40 hours in the selected year. Use \u201c+ Add staff\u201d for each auditor, log CPE as it is earned, and record a separation date when someone leaves. Each person also has a CPE requirement, set under your organization\u2019s own CPE policy, which decides who it applies to and how: \u201cFull requirement\u201d (the default), \u201cGovernment hours only\u201d (just the 24 government-related hours) or \u201cNot subject to GAGAS CPE\u201d (never shown as below target). For a new hire, set \u201cGAGAS work from\u201d to their first day: a month of the window counts when they do GAGAS work on its first day, the targets are prorated by those months out of 24 and rounded up to whole hours, and a year with no such month has no 20-hour minimum. Exemption periods for extended leave take their months out the same way, and their reasons print in the packet. The staff page and the packet say how each requirement was computed.',
    },
    {
      title: 'Monitoring',
      body:
        'Internal QC inspections of completed engagements \u2014 scope, findings and corrective actions, Open until the actions are complete \u2014 and your external peer reviews, due at least every three years; the latest review date drives the next-due clock. Both feed the annual evaluation and print in the Peer Review Packet.',
    },
    {
      title: label('evaluation'),
      body:
        'The annual documented conclusion on your system of quality management: start the year\u2019s evaluation, record deficiencies against the eight components with root cause and corrective action, choose one of the three GAGAS conclusions, write the basis and sign. Signing is permanent: it locks the evaluation as the quality-control report of record, and only the remediation status of its deficiencies can still be updated. The dashboard reminds you until every one is closed.',
    },
    {
      title: 'Peer Review Packet',
      body:
        'One report that assembles the register, the policies with their review dates, CPE compliance over the two-year window ending with the stated period, independence determinations, team statements and annual affirmations, the plan as planned against performed, the committee roster and communications, and the engagements and findings inside the period covered. Set the period at the top; \u201cPrint / Save as PDF\u201d makes one document.',
    },
    {
      title: 'Settings',
      body:
        `Your organization\u2019s name and the head of the audit organization, printed on the packet and the QC report \u2014 set them before you produce anything a reviewer reads. The signer\u2019s name and title on a signed QC report are captured at signing and never change afterwards. Settings also shows where your data lives, how to back it up, and reminds you to keep it when ${removing(platform)} or upgrading.`,
    },
  ];
}
