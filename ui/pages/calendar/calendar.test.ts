// The due-date calendar of a realistic year (the preview's sample
// organisation, with a few changes made through the data client), read back by
// Python's icalendar, an independent parser.
import { execFileSync } from 'node:child_process';
import { describe, expect, it, vi } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { createPreviewClient } from '../../client/preview/preview-client';
import type { DataClient } from '../../client/data-client';
import { useDevhost } from '../../tests/use-devhost';
import { loadDueDateRecords } from './due-dates';
import { buildCalendar } from './calendar-export';
import { writeCalendar } from './ics-writer';

useDevhost({ load: true });

const YEAR = 2026;
const TODAY = new Date('2026-03-02T00:00:00.000Z');
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

interface ParsedEvent {
  uid: string;
  start: string;
  end: string;
  allDay: boolean;
  summary: string;
  description: string | null;
  sequence: number;
}

/** Every VEVENT as icalendar reads it; the parser fails loudly on anything it cannot read. */
function parseWithIcalendar(text: string): { name: string; events: ParsedEvent[] } {
  const script = `
import json, sys, datetime
from icalendar import Calendar
cal = Calendar.from_ical(sys.stdin.buffer.read())
events = []
for e in cal.walk('VEVENT'):
    start, end = e.decoded('DTSTART'), e.decoded('DTEND')
    events.append({
        'uid': str(e['UID']),
        'start': start.isoformat(),
        'end': end.isoformat(),
        'allDay': type(start) is datetime.date and type(end) is datetime.date,
        'summary': str(e['SUMMARY']),
        'description': str(e['DESCRIPTION']) if 'DESCRIPTION' in e else None,
        'sequence': int(e['SEQUENCE']),
    })
print(json.dumps({'name': str(cal['X-WR-CALNAME']), 'events': events}))
`;
  // Debian's own interpreter, for which the bootstrap installs python3-icalendar.
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script], { input: Buffer.from(text, 'utf8') }).toString('utf8'));
}

async function realisticYear() {
  const client = createPreviewClient();
  const [engagement] = await client.listEngagements();
  const created = await client.createFinding({
    engagementId: engagement!.id,
    title: 'Fuel cards reconciled late; “about” 3 months, see note\\1',
    severity: 'High',
    identifiedAt: day('2026-02-01'),
    dueDate: day('2026-03-01'),
  });
  const finding = await client.updateFinding(created.id, { dueDate: day('2026-06-30') });
  const policy = await client.createQmPolicy({ component: 'Resources', title: 'Hiring, training and CPE', body: 'We hire.' });
  // Reviewed on a day last year: its next review falls due in this one.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2025-04-10T12:00:00'));
  try {
    await client.markQmPolicyReviewed(policy.id);
  } finally {
    vi.useRealTimers();
  }
  await client.createCommitteeComm({ commDate: day('2026-09-15'), type: 'Audit plan', subject: 'FY2027 audit plan, for approval', method: 'Meeting' });
  // People the CPE policy holds to less: one owes nothing, one the government hours only.
  const [notSubject, governmentOnly] = (await client.listStaff()).filter((person) => person.separationDate === null);
  await client.updateStaff(notSubject!.id, { cpeBasis: 'NotSubject' });
  await client.updateStaff(governmentOnly!.id, { cpeBasis: 'GovernmentOnly' });
  return { client, finding, notSubject: notSubject!, governmentOnly: governmentOnly!, data: await loadDueDateRecords(client, YEAR) };
}

describe('the audit year’s calendar', () => {
  it('is read whole by an independent parser: every event, all day, with its words', async () => {
    const { data, finding, notSubject, governmentOnly } = await realisticYear();
    const calendar = buildCalendar(data, YEAR, 'Harwick County Auditor’s Office', new Date('2026-03-02T15:00:00Z'), TODAY);
    const parsed = parseWithIcalendar(writeCalendar(calendar));

    expect(parsed.name).toBe('Harwick County Auditor’s Office \u2014 FY2026 due dates');
    expect(parsed.events).toEqual(
      calendar.events.map((event) => ({
        uid: event.uid,
        start: event.day.toISOString().slice(0, 10),
        end: new Date(event.day.getTime() + 86_400_000).toISOString().slice(0, 10),
        allDay: true,
        summary: event.summary,
        description: event.description || null,
        sequence: event.revision,
      })),
    );
    const summaries = parsed.events.map((event) => `${event.start} ${event.summary}`);
    // The finding at its moved due date, its title's punctuation intact.
    expect(summaries).toContain(`2026-06-30 Finding ${finding.shortId} due: Fuel cards reconciled late; “about” 3 months, see note\\1`);
    expect(summaries).toContain('2026-09-15 Audit committee: FY2027 audit plan, for approval');
    expect(summaries).toContain('2026-04-10 Policy review due: Hiring, training and CPE');
    // One CPE period end per current person who owes CPE, on the last day of the year, with what they owe.
    const people = data.staff.filter((person) => person.separationDate === null);
    expect(summaries.filter((text) => text.startsWith('2026-12-31 CPE period 2025\u20132026 ends: '))).toHaveLength(people.length - 1);
    expect(summaries).not.toContain(`2026-12-31 CPE period 2025\u20132026 ends: ${notSubject.displayName}`);
    const governmentEnd = parsed.events.find((event) => event.summary.endsWith(`ends: ${governmentOnly.displayName}`));
    expect(governmentEnd?.description).toMatch(/^[\d.]+ of 24 government hours so far\.$/);
    // Each kind of due date the year holds is there.
    for (const kind of ['peer-review-next-due-', 'policy-review-', 'plan-activity-', 'committee-communication-', 'finding-due-', 'cpe-window-end-2026-']) {
      expect(parsed.events.some((event) => event.uid.startsWith(kind)), kind).toBe(true);
    }
    // Affirmations: exactly the current people without one for the year.
    const affirmed = new Set(data.affirmations.filter((a) => a.year === YEAR).map((a) => a.staffId));
    expect(parsed.events.filter((event) => event.uid.startsWith('affirmation-2026-')).map((event) => event.summary).sort()).toEqual(
      people.filter((person) => !affirmed.has(person.id)).map((person) => `Independence affirmation to collect: ${person.displayName}`).sort(),
    );
  });

  it('keeps every UID across two exports, so importing again updates instead of adding', async () => {
    const { client, data } = await realisticYear();
    const first = buildCalendar(data, YEAR, '', new Date('2026-03-02T15:00:00Z'), TODAY);
    const [plan] = data.planItems.filter((item) => item.year === YEAR && !item.completedOn);
    await client.updateQualityPlanItem(plan!.id, { targetDate: day('2026-11-20') });
    const second = buildCalendar(await loadDueDateRecords(client, YEAR), YEAR, '', new Date('2026-03-09T09:00:00Z'), TODAY);

    const uids = (events: typeof first.events) => events.map((event) => event.uid).sort();
    expect(uids(second.events)).toEqual(uids(first.events));
    expect(new Set(uids(first.events)).size).toBe(first.events.length);
    const moved = second.events.find((event) => event.uid === `plan-activity-${plan!.id}@brellwick-tessary`);
    expect(moved?.day).toEqual(day('2026-11-20'));
  });
});

describe('SEQUENCE of downloads a second apart, on the real database', () => {
  /** Each event's SEQUENCE and start day by UID, as a download of that moment writes them. */
  async function download(client: DataClient, stamp: Date): Promise<Map<string, { sequence: number; start: string }>> {
    const text = writeCalendar(buildCalendar(await loadDueDateRecords(client, YEAR), YEAR, '', stamp, TODAY));
    const events = new Map<string, { sequence: number; start: string }>();
    for (const block of text.split('BEGIN:VEVENT').slice(1)) {
      const field = (name: string) => block.match(new RegExp(`\\r\\n${name}[^:]*:([^\\r]*)`))![1]!;
      events.set(field('UID'), { sequence: Number(field('SEQUENCE')), start: field('DTSTART') });
    }
    return events;
  }

  it('rises for the event that changed, within the same minute, and stays for every other', async () => {
    const client = createDatabaseClient();
    const engagement = await client.createEngagement({ title: 'Cash handling', category: 'FinancialAudit', year: YEAR });
    const finding = await client.createFinding({ engagementId: engagement.id, title: 'Deposits late', severity: 'High', identifiedAt: day('2026-02-01'), dueDate: day('2026-06-30') });
    const person = await client.createStaff({ displayName: 'Priya Natarajan', email: 'priya@example.org', roles: ['Staff'] });
    await client.createPeerReview({ reviewingOrg: 'State Auditors', reviewDate: day('2023-05-10'), rating: 'Pass' });
    const later = await client.createPeerReview({ reviewingOrg: 'County Peers', reviewDate: day('2024-04-02'), rating: 'Pass' });
    const plan = await client.createQualityPlanItem({ year: YEAR, activity: 'Inspect two files', category: 'Monitoring', targetDate: day('2026-09-01') });

    const changes: [what: string, change: () => Promise<unknown>, uid: string][] = [
      ['a finding’s due date moved', () => client.updateFinding(finding.id, { dueDate: day('2026-07-15') }), `finding-due-${finding.id}@`],
      ['a plan activity’s target moved', () => client.updateQualityPlanItem(plan.id, { targetDate: day('2026-10-01') }), `plan-activity-${plan.id}@`],
      ['the latest peer review deleted', () => client.deletePeerReview(later.id), 'peer-review-next-due-'],
      ['a CPE entry recorded', () => client.createCpeEvent(person.id, { eventDate: day('2026-03-01'), topic: 'Ethics', minutes: 120, category: 'Government' }), `cpe-window-end-${YEAR}-${person.id}@`],
    ];

    // One stamp a second after the other, all within one minute.
    let second = 0;
    const stamp = () => new Date(Date.UTC(2026, 2, 2, 15, 0, second++));
    let before = await download(client, stamp());
    // Nothing changed: every event keeps its SEQUENCE.
    expect(await download(client, stamp())).toEqual(before);
    for (const [what, change, uid] of changes) {
      await change();
      const after = await download(client, stamp());
      expect([...after.keys()].sort(), what).toEqual([...before.keys()].sort());
      expect([...after.keys()].some((key) => key.startsWith(uid)), what).toBe(true);
      for (const [key, event] of after) {
        const was = before.get(key)!;
        if (key.startsWith(uid)) expect(event.sequence, `${what}: ${key}`).toBeGreaterThan(was.sequence);
        else expect(event, `${what}: ${key}`).toEqual(was);
      }
      before = after;
    }
    expect(second).toBeLessThan(60);
  });
});
