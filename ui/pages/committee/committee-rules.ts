// The committee page's texts and form checks.
import { isValidDateText, parseDayText, todayText } from '../../client/conventions/dates';
import type { CommunicationType } from '../../client/conventions/value-sets';
import type { CommitteeCommunication, CommitteeMember } from '../../client/records/quality';
import { shortDateText as shownDay } from '../../kit/shown-date';

export const COMMITTEE_INTRO =
  'Who your governance body is, and what you reported to it \u2014 the evidence reviewers sample that results, the QM ' +
  'evaluation, peer-review reports, and independence matters actually reached those charged with governance. The ' +
  'communications log follows the header audit year; the roster is standing.';

export const COMMITTEE_READ_FAILURE =
  'Couldn\u2019t read the committee records \u2014 your records are intact. Close and reopen the app; if this persists, ' +
  'check that no backup or antivirus tool is holding the database file.';

export const NO_MEMBERS_TEXT =
  'No members yet \u2014 record who sits on your audit committee (or equivalent oversight body) so the Peer Review ' +
  'Packet can show who governance is.';

export const noCommsText = (year: number): string =>
  `Nothing recorded for ${year} yet \u2014 log each report to the committee as it happens: the audit plan, engagement ` +
  'results, the annual QM evaluation, peer-review results, independence matters.';

export const REMOVE_PREFIX = 'Couldn\u2019t remove';

/** "Term {start} – {end}"; null when neither date is set. */
export function termText(member: Pick<CommitteeMember, 'termStart' | 'termEnd'>, locale?: string): string | null {
  if (!member.termStart && !member.termEnd) return null;
  const start = member.termStart ? shownDay(member.termStart, locale) : '\u2026';
  const end = member.termEnd ? shownDay(member.termEnd, locale) : 'open';
  return `Term ${start} \u2013 ${end}`;
}

const dayOf = (date: Date | null): string => (date ? date.toISOString().slice(0, 10) : '');
const optional = (text: string): string | null => text.trim() || null;

export interface MemberFormValues {
  name: string;
  role: string;
  termStart: string;
  termStartIncomplete: boolean;
  termEnd: string;
  termEndIncomplete: boolean;
  note: string;
}

export const newMemberValues = (): MemberFormValues => ({
  name: '',
  role: '',
  termStart: '',
  termStartIncomplete: false,
  termEnd: '',
  termEndIncomplete: false,
  note: '',
});

export const editMemberValues = (member: CommitteeMember): MemberFormValues => ({
  name: member.name,
  role: member.role ?? '',
  termStart: dayOf(member.termStart),
  termStartIncomplete: false,
  termEnd: dayOf(member.termEnd),
  termEndIncomplete: false,
  note: member.note ?? '',
});

export interface MemberFields {
  name: string;
  role: string | null;
  termStart: Date | null;
  termEnd: Date | null;
  note: string | null;
}

/** An optional day: empty is no date; anything typed must be a real day. */
function optionalDay(text: string, incomplete: boolean): { ok: true; date: Date | null } | { ok: false } {
  if (incomplete) return { ok: false };
  if (text.trim() === '') return { ok: true, date: null };
  const date = isValidDateText(text) ? parseDayText(text) : null;
  return date ? { ok: true, date } : { ok: false };
}

/** What a save sends, or the message that stops it. An end before the start is allowed. */
export function checkMemberForm(values: MemberFormValues): { fields: MemberFields } | { error: string } {
  const name = values.name.trim();
  if (name === '') return { error: 'The member needs a name.' };
  const start = optionalDay(values.termStart, values.termStartIncomplete);
  if (!start.ok) return { error: 'Pick a valid term-start date.' };
  const end = optionalDay(values.termEnd, values.termEndIncomplete);
  if (!end.ok) return { error: 'Pick a valid term-end date.' };
  return {
    fields: { name, role: optional(values.role), termStart: start.date, termEnd: end.date, note: optional(values.note) },
  };
}

export interface CommFormValues {
  date: string;
  dateIncomplete: boolean;
  type: CommunicationType;
  method: string;
  subject: string;
  note: string;
}

export const newCommValues = (): CommFormValues => ({
  date: todayText(),
  dateIncomplete: false,
  type: 'Engagement results',
  method: '',
  subject: '',
  note: '',
});

export const editCommValues = (comm: CommitteeCommunication): CommFormValues => ({
  date: dayOf(comm.commDate),
  dateIncomplete: false,
  type: comm.type,
  method: comm.method ?? '',
  subject: comm.subject,
  note: comm.note ?? '',
});

export interface CommFields {
  commDate: Date;
  type: CommunicationType;
  subject: string;
  method: string | null;
  note: string | null;
}

export function checkCommForm(values: CommFormValues): { fields: CommFields } | { error: string } {
  const subject = values.subject.trim();
  if (subject === '') return { error: 'Describe what was communicated.' };
  const day = optionalDay(values.date, values.dateIncomplete);
  if (!day.ok || !day.date) return { error: 'Pick a valid date.' };
  return {
    fields: { commDate: day.date, type: values.type, subject, method: optional(values.method), note: optional(values.note) },
  };
}
