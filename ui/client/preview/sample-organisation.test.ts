// The browser preview's sample organisation: every count, date, status and
// relation the pages rely on, and every record as the database client would
// read it back.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { planItemForYear, planStarterPack } from '../../content';
import { idPrefixes, TENANT_ID } from '../conventions/ids';
import { validateRecord } from '../conventions/validation';
import { threatKeys } from '../conventions/value-sets';
import { independenceAssessmentSchema, isGagasCategory } from '../records/engagements';
import { findingRecordSchema } from '../records/findings';
import { peerReviewSchema, qcInspectionSchema, qcReviewAreaKeys } from '../records/monitoring';
import { cpeEventSchema, staffSchema } from '../records/staff';
import type { PreviewStore } from './preview-store';
import { createSampleStore } from './sample-organisation';

afterEach(() => {
  vi.useRealTimers();
});

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const sample = createSampleStore();

type ListKind = Exclude<keyof PreviewStore, 'findingCounter' | 'settings' | 'attachmentBytes'>;

const byId = <T extends { id: string }>(records: readonly T[], id: string): T => {
  const found = records.find((record) => record.id === id);
  if (!found) throw new Error(`no sample record ${id}`);
  return found;
};

/** Every date value under a record, with its path, for the UTC-midnight check. */
function datesIn(value: unknown, path: string): [string, Date][] {
  if (value instanceof Date) return [[path, value]];
  if (Array.isArray(value)) return value.flatMap((item, index) => datesIn(item, `${path}[${index}]`));
  if (value !== null && typeof value === 'object') {
    return Object.entries(value).flatMap(([key, item]) => datesIn(item, `${path}.${key}`));
  }
  return [];
}

/** A record as its row holds it: date values become their stored ISO text. */
function asStored(value: unknown): unknown {
  if (value instanceof Date) return value.toISOString();
  if (Array.isArray(value)) return value.map(asStored);
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, asStored(item)]));
  }
  return value;
}

describe('the sample organisation', () => {
  it.each<[ListKind, number]>([
    ['staff', 3],
    ['cpeEvents', 7],
    ['cpeExemptions', 0],
    ['engagements', 3],
    ['engagementStaff', 3],
    ['assessments', 2],
    ['affirmations', 2],
    ['findings', 3],
    ['peerReviews', 1],
    ['inspections', 1],
    ['committeeMembers', 3],
    ['committeeComms', 3],
    ['planItems', 3],
    ['objectives', 0],
    ['risks', 0],
    ['responses', 0],
    ['policies', 0],
    ['evaluations', 0],
    ['deficiencies', 0],
    ['attachments', 0],
  ])('holds %s: %i', (kind, count) => {
    expect(sample[kind]).toHaveLength(count);
  });

  it('numbers the records by table prefix and serial, with the local tenant', () => {
    const prefixes: Record<ListKind, string> = {
      staff: idPrefixes.staff,
      cpeEvents: idPrefixes.cpeEvent,
      cpeExemptions: idPrefixes.cpeExemption,
      engagements: idPrefixes.engagement,
      engagementStaff: idPrefixes.engagementStaff,
      affirmations: idPrefixes.independenceAffirmation,
      assessments: idPrefixes.independenceAssessment,
      findings: idPrefixes.finding,
      objectives: idPrefixes.qualityObjective,
      risks: idPrefixes.qualityRisk,
      responses: idPrefixes.qualityResponse,
      policies: idPrefixes.qmPolicy,
      planItems: idPrefixes.qualityPlanItem,
      committeeMembers: idPrefixes.committeeMember,
      committeeComms: idPrefixes.committeeCommunication,
      peerReviews: idPrefixes.peerReview,
      inspections: idPrefixes.qcInspection,
      evaluations: idPrefixes.qualityEvaluation,
      deficiencies: idPrefixes.qualityDeficiency,
      attachments: idPrefixes.attachment,
    };
    for (const [kind, prefix] of Object.entries(prefixes) as [ListKind, string][]) {
      const records = sample[kind] as readonly { id: string; tenantId?: string }[];
      expect(records.map((record) => record.id), kind).toEqual(records.map((_, index) => `${prefix}_${index + 1}`));
      // Risks and responses have no tenant column; every other kind carries it.
      if (kind !== 'risks' && kind !== 'responses') {
        for (const record of records) expect(record.tenantId, record.id).toBe(TENANT_ID);
      }
    }
    expect(sample.findingCounter).toBe(0);
  });

  it('keeps every date at UTC midnight', () => {
    const dates = datesIn(sample, 'sample');
    expect(dates.length).toBeGreaterThan(40);
    for (const [path, date] of dates) expect(date.toISOString(), path).toMatch(/T00:00:00\.000Z$/);
  });

  it('builds a new organisation on every call, sharing nothing with the last', () => {
    const pristine = createSampleStore();
    const used = createSampleStore();
    used.staff[0]!.roles.push('Manager');
    used.staff[0]!.createdAt.setUTCFullYear(1999);
    used.assessments[0]!.threats.Familiarity.isPresent = false;
    used.assessments[1]!.threats.Bias.isPresent = true;
    used.inspections[0]!.reviewAreas[0]!.result = 'Concern';
    used.findings.pop();
    used.settings.organizationName = 'Changed';
    used.findingCounter = 9;

    expect(createSampleStore()).toEqual(pristine);
  });
});

describe('staff and CPE', () => {
  it('has a CAE, a Senior and a Staff member, none separated, created 1 January 2026', () => {
    expect(sample.staff.map((person) => person.roles)).toEqual([['CAE'], ['Senior'], ['Staff']]);
    for (const person of sample.staff) {
      expect(person.separationDate).toBeNull();
      expect(person.createdAt).toEqual(day('2026-01-01'));
      expect(person.displayName.trim()).not.toBe('');
    }
    expect(new Set(sample.staff.map((person) => person.email)).size).toBe(3);
  });

  it('logs four, two and one CPE entries for the three people', () => {
    const perPerson = sample.staff.map((person) => sample.cpeEvents.filter((entry) => entry.userId === person.id).length);
    expect(perPerson).toEqual([4, 2, 1]);
  });

  it('has five Government and two General entries of 120 to 600 whole minutes', () => {
    const categories = sample.cpeEvents.map((entry) => entry.category);
    expect(categories.filter((category) => category === 'Government')).toHaveLength(5);
    expect(categories.filter((category) => category === 'General')).toHaveLength(2);
    const minutes = sample.cpeEvents.map((entry) => entry.minutes);
    for (const value of minutes) expect(Number.isInteger(value)).toBe(true);
    expect(Math.min(...minutes)).toBe(120);
    expect(Math.max(...minutes)).toBe(600);
  });

  it('dates the entries February to May 2026, never two of one person on one day', () => {
    const dates = sample.cpeEvents.map((entry) => entry.eventDate.toISOString().slice(0, 10)).sort();
    expect(dates[0]!.slice(0, 7)).toBe('2026-02');
    expect(dates.at(-1)!.slice(0, 7)).toBe('2026-05');
    // Newest-first lists have no tie-break; a tie would order differently in the two clients.
    const personDays = sample.cpeEvents.map((entry) => `${entry.userId} ${entry.eventDate.toISOString()}`);
    expect(new Set(personDays).size).toBe(personDays.length);
  });
});

describe('engagements and independence', () => {
  it('has two active performance audits and one planned non-GAGAS engagement, all in 2026', () => {
    expect(sample.engagements.map(({ id, category, status, year }) => ({ id, category, status, year }))).toEqual([
      { id: 'eng_1', category: 'PerformanceAudit', status: 'Active', year: 2026 },
      { id: 'eng_2', category: 'PerformanceAudit', status: 'Active', year: 2026 },
      { id: 'eng_3', category: 'NonGagasEngagement', status: 'Planned', year: 2026 },
    ]);
    expect(new Set(sample.engagements.map((engagement) => engagement.title)).size).toBe(3);
  });

  it('staffs the first engagement with a signed lead and an outstanding staff member, the second with a signed lead', () => {
    const team = (engagementId: string) =>
      sample.engagementStaff
        .filter((row) => row.engagementId === engagementId)
        .map((row) => ({ role: row.role, signedOn: row.signedOn }));
    expect(team('eng_1')).toEqual([
      { role: 'Lead', signedOn: day('2026-02-12') },
      { role: 'Staff', signedOn: null },
    ]);
    expect(team('eng_2')).toEqual([{ role: 'Lead', signedOn: day('2026-03-06') }]);
    expect(team('eng_3')).toEqual([]);
    // The preview refuses a second assignment by a search of this list.
    const pairs = sample.engagementStaff.map((row) => `${row.engagementId} ${row.staffId}`);
    expect(new Set(pairs).size).toBe(pairs.length);
  });

  it('records 2026 affirmations of the first two people, received 15 and 18 January', () => {
    expect(sample.affirmations.map(({ staffId, year, receivedOn }) => ({ staffId, year, receivedOn }))).toEqual([
      { staffId: 'stf_1', year: 2026, receivedOn: day('2026-01-15') },
      { staffId: 'stf_2', year: 2026, receivedOn: day('2026-01-18') },
    ]);
  });

  it('has a completed assessment with a safeguarded familiarity threat on the first engagement', () => {
    const [first] = sample.assessments;
    expect(first).toMatchObject({ auditId: 'eng_1', status: 'Completed', determination: 'IndependentWithSafeguards' });
    expect(Object.keys(first!.threats)).toEqual([...threatKeys]);
    for (const key of threatKeys) {
      const entry = first!.threats[key];
      if (key === 'Familiarity') {
        expect(entry.isPresent).toBe(true);
        expect(entry.safeguards?.trim()).toBeTruthy();
      } else {
        expect(entry, key).toEqual({ isPresent: false, safeguards: null });
      }
    }
  });

  it('has a completed assessment with no threats on the second engagement', () => {
    const second = sample.assessments[1]!;
    expect(second).toMatchObject({ auditId: 'eng_2', status: 'Completed', determination: 'Independent' });
    expect(Object.keys(second.threats)).toEqual([...threatKeys]);
    for (const key of threatKeys) expect(second.threats[key]).toEqual({ isPresent: false, safeguards: null });
  });

  it('stamps each completed assessment as first completion does, and lists them oldest first', () => {
    for (const assessment of sample.assessments) {
      expect(assessment.performedAt, assessment.id).not.toBeNull();
      expect(assessment.performedBy).toBeNull();
      expect(assessment.performedAt!.getTime()).toBeGreaterThanOrEqual(assessment.createdAt.getTime());
    }
    const created = sample.assessments.map((assessment) => assessment.createdAt.getTime());
    expect(created).toEqual([...created].sort((a, b) => a - b));
  });
});

describe('findings', () => {
  it.each([
    ['fnd_1', 'F-001', 'High', 'Open', 'eng_1'],
    ['fnd_2', 'F-002', 'High', 'Open', 'eng_2'],
    ['fnd_3', 'F-003', 'Medium', 'InRemediation', 'eng_1'],
  ])('%s is %s, %s, %s, on %s', (id, shortId, severity, status, auditId) => {
    expect(byId(sample.findings, id)).toMatchObject({ shortId, severity, status, auditId });
  });

  it('writes all five GAGAS elements and no action plan, on GAGAS engagements', () => {
    for (const finding of sample.findings) {
      expect(finding.framework).toBe('GAGAS');
      // The framework is fixed from the engagement, as creation does.
      expect(isGagasCategory(byId(sample.engagements, finding.auditId!).category)).toBe(true);
      for (const element of ['condition', 'criteria', 'cause', 'consequence', 'corrective'] as const) {
        expect(finding[element]?.trim(), `${finding.shortId} ${element}`).toBeTruthy();
      }
      expect(finding.actionPlan).toBeNull();
      expect(finding).toMatchObject({ resolvedAt: null, owner: null, assignee: null, workPaperRef: null, autoFlagged: false });
      expect(finding.identifiedAt.getTime()).toBeLessThan(finding.dueDate!.getTime());
    }
  });

  it('sets due dates from May to July 2026', () => {
    const months = sample.findings.map((finding) => finding.dueDate!.toISOString().slice(0, 7)).sort();
    expect(months[0]).toBe('2026-05');
    expect(months.at(-1)).toBe('2026-07');
  });

  it.each([
    ['2026-05-01T12:00:00.000Z', [false, false, false]],
    ['2026-06-30T12:00:00.000Z', [true, false, false]],
    ['2026-07-01T12:00:00.000Z', [true, false, true]],
    ['2026-08-01T12:00:00.000Z', [true, true, true]],
  ])('on %s marks F-001..F-003 overdue as %j, as a read would', (now, overdue) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(now));
    expect(createSampleStore().findings.map((finding) => finding.isOverdue)).toEqual(overdue);
  });
});

describe('quality and monitoring records', () => {
  it('has one peer review, rated Pass on 15 September 2024', () => {
    expect(sample.peerReviews[0]).toMatchObject({ reviewDate: day('2024-09-15'), rating: 'Pass' });
  });

  it('has one open inspection of the first engagement with three review areas in checklist order', () => {
    const inspection = sample.inspections[0]!;
    expect(inspection).toMatchObject({ auditId: 'eng_1', inspectionDate: day('2026-05-12'), status: 'Open', closedAt: null });
    expect(inspection.findings?.trim()).toBeTruthy();
    expect(inspection.correctiveActions?.trim()).toBeTruthy();
    const results = Object.fromEntries(inspection.reviewAreas.map((area) => [area.key, area.result]));
    expect(results).toEqual({ evidence: 'Satisfactory', documentation: 'Concern', reporting: 'Satisfactory' });
    for (const area of inspection.reviewAreas) {
      if (area.result === 'Concern') expect(area.note?.trim(), area.key).toBeTruthy();
      else expect(area.note, area.key).toBeNull();
    }
    const positions = inspection.reviewAreas.map((area) => qcReviewAreaKeys.indexOf(area.key));
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
  });

  it('has a chair for 2024 to 2027, a member for 2023 to 2026 and a member since 2025 with no term end', () => {
    const years = (date: Date | null) => (date === null ? null : date.getUTCFullYear());
    expect(sample.committeeMembers.map((member) => [member.role, years(member.termStart), years(member.termEnd)])).toEqual([
      ['Chair', 2024, 2027],
      ['Member', 2023, 2026],
      ['Member', 2025, null],
    ]);
  });

  it('logs three committee communications', () => {
    expect(sample.committeeComms.map((comm) => [comm.commDate, comm.type])).toEqual([
      [day('2026-01-20'), 'Audit plan'],
      [day('2026-05-19'), 'Engagement results'],
      [day('2024-10-15'), 'Peer review results'],
    ]);
    for (const comm of sample.committeeComms) expect(comm.subject.trim()).toBeTruthy();
  });

  it('plans three 2026 starter activities, only QP-AFF performed', () => {
    expect(sample.planItems.map((item) => [item.code, item.completedOn])).toEqual([
      ['QP-AFF', day('2026-01-18')],
      ['QP-CPE-MID', null],
      ['QP-EVAL', null],
    ]);
  });

  it('words and dates each plan item as the starter pack seeds it for 2026', () => {
    for (const item of sample.planItems) {
      const row = planStarterPack.find((candidate) => candidate.code === item.code)!;
      const { year, activity, category, targetDate } = planItemForYear(row, 2026);
      expect({ year: item.year, activity: item.activity, category: item.category, targetDate: item.targetDate }).toEqual({
        year,
        activity,
        category,
        targetDate,
      });
    }
  });

  it('starts with a named organisation and head, no update check and the system theme', () => {
    expect(sample.settings.organizationName.trim()).toBeTruthy();
    expect(sample.settings.organizationHead.trim()).toBeTruthy();
    expect(sample.settings).toMatchObject({ updateCheckOptIn: false, themePreference: 'system' });
  });
});

describe('relations', () => {
  it.each<[string, () => [string, string | null][], ListKind]>([
    ['CPE entry to person', () => sample.cpeEvents.map((entry) => [entry.id, entry.userId]), 'staff'],
    ['team row to person', () => sample.engagementStaff.map((row) => [row.id, row.staffId]), 'staff'],
    ['team row to engagement', () => sample.engagementStaff.map((row) => [row.id, row.engagementId]), 'engagements'],
    ['affirmation to person', () => sample.affirmations.map((row) => [row.id, row.staffId]), 'staff'],
    ['assessment to engagement', () => sample.assessments.map((row) => [row.id, row.auditId]), 'engagements'],
    ['finding to engagement', () => sample.findings.map((row) => [row.id, row.auditId]), 'engagements'],
    ['inspection to engagement', () => sample.inspections.map((row) => [row.id, row.auditId]), 'engagements'],
  ])('every %s reference resolves', (_, references, target) => {
    const ids = new Set((sample[target] as readonly { id: string }[]).map((record) => record.id));
    for (const [from, to] of references()) expect(ids.has(to ?? ''), `${from} → ${to}`).toBe(true);
  });
});

describe('read rules', () => {
  // The database client validates these six kinds on every read; a sample
  // record must come out of that check exactly as the preview holds it.
  it.each<[string, (store: PreviewStore) => readonly object[], Parameters<typeof validateRecord>[0], string[]]>([
    ['Staff', (store) => store.staff, staffSchema, ['separationDate', 'gagasFrom', 'cpeExemptions']],
    ['CpeEvent', (store) => store.cpeEvents, cpeEventSchema, []],
    ['IndependenceAssessment', (store) => store.assessments, independenceAssessmentSchema, []],
    ['Finding', (store) => store.findings, findingRecordSchema, ['autoFlagged', 'isOverdue']],
    ['PeerReview', (store) => store.peerReviews, peerReviewSchema, []],
    ['QcInspection', (store) => store.inspections, qcInspectionSchema, []],
  ])('every sample %s passes and reads back unchanged', (kind, records, schema, attachedAfter) => {
    for (const record of records(sample)) {
      const checked = validateRecord(schema, asStored(record), kind);
      const expected = Object.fromEntries(Object.entries(record).filter(([key]) => !attachedAfter.includes(key)));
      expect(checked).toEqual(expected);
    }
  });
});
