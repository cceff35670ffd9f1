// The packet's period, CPE window and sections, from records kept in a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import type { Finding } from '../../client/records/findings';
import type { CpeEvent, Staff } from '../../client/records/staff';
import { useDevhost } from '../../tests/use-devhost';
import { localEvidenceDigest } from '../../client/evidence/evidence-digest';
import { loadPacket } from './packet-data';
import { changedEvaluationsWarning, evaluationInPeriod, packetContent } from './packet-digest';
import {
  type PacketData,
  buildPacket,
  cpeRows,
  cpeWindowEnd,
  defaultPeriodText,
  emptyPacketData,
  engagementFindings,
  exportedFileName,
  parsePeriod,
  statementRows,
  termText,
} from './packet-rules';

useDevhost({ load: true });
const client = createDatabaseClient();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
// Mid-2026, local clock: 2026 has not ended.
const today = new Date(2026, 5, 15, 10, 0);
const todayUtc = day('2026-06-15');
const LOCALE = 'en-US';

describe('period', () => {
  it.each([
    ['2024\u20132026', { first: 2024, last: 2026 }],
    ['FY2024\u2013FY2026', { first: 2024, last: 2026 }],
    ['FY2025', { first: 2025, last: 2025 }],
    ['2026-2024', { first: 2024, last: 2026 }],
    ['2025, 2022 and 2023', { first: 2022, last: 2025 }],
    ['no years', null],
    ['', null],
    ['FY25\u2013FY26', null],
    // A five-digit run gives its first four digits only.
    ['20245', { first: 2024, last: 2024 }],
    // Groups do not overlap: 120245 is 1202 and a left-over 45, never 2024.
    ['120245', { first: 1202, last: 1202 }],
    ['20242026', { first: 2024, last: 2026 }],
  ])('%j covers %j', (text, period) => {
    expect(parsePeriod(text)).toEqual(period);
  });

  it('defaults to two years back to this year; the CPE window ends with the last year or, without one, this year', () => {
    expect(defaultPeriodText(today)).toBe('2024\u20132026');
    expect(cpeWindowEnd(parsePeriod('FY2025'), today)).toBe(2025);
    expect(cpeWindowEnd(parsePeriod('2026-2024'), today)).toBe(2026);
    expect(cpeWindowEnd(parsePeriod('none'), today)).toBe(2026);
  });
});

const person = (id: string, name = id): Staff => ({
  id,
  tenantId: 't',
  email: `${id}@example.org`,
  displayName: name,
  roles: ['Senior', 'Staff'],
  createdAt: day('2020-01-01'),
  updatedAt: day('2020-01-01'),
  cpeBasis: 'Full',
  gagasFrom: null,
  cpeExemptions: [],
  separationDate: null,
});

const entry = (date: string, minutes: number, category: CpeEvent['category'] = 'General'): CpeEvent => ({
  id: `${date}-${minutes}-${category}`,
  tenantId: 't',
  userId: 'x',
  eventDate: day(date),
  topic: 'Course',
  minutes,
  category,
  provider: null,
  notes: null,
  createdAt: day(date),
  updatedAt: day(date),
});

function rowFor(entries: CpeEvent[], windowEnd = 2026, setting: Partial<Staff> = {}) {
  const data = { ...emptyPacketData(), staff: [{ ...person('p'), ...setting }], cpe: new Map([['p', entries]]) };
  return cpeRows(data, windowEnd, today)[0]!;
}

describe('CPE rows', () => {
  it.each([
    // Whole hours without a decimal; otherwise one decimal, cut rather than rounded up.
    [90, '1.5'],
    [120, '2'],
    [100, '1.6'],
    [4770, '79.5'],
    [4799, '79.9'],
    [4800, '80'],
  ])('%i minutes read as %s hours', (minutes, hours) => {
    expect(rowFor([entry('2025-03-01', minutes)]).total).toBe(`${hours} / 80 h`);
  });

  it.each([
    // 2026 is not over: its 1,100 minutes do not make the year short.
    ['a short current year', [entry('2025-02-01', 3700 - 1440), entry('2025-03-01', 1440, 'Government'), entry('2026-02-01', 1100)], 'On track'],
    ['a short past year', [entry('2025-02-01', 1100), entry('2026-02-01', 3700 - 1440), entry('2026-03-01', 1440, 'Government')], 'Below 20 h/yr'],
    ['79.5 hours', [entry('2025-02-01', 2385 - 1440), entry('2025-03-01', 1440, 'Government'), entry('2026-02-01', 2385)], 'Below target'],
  ])('%s: %s', (_case, entries, standing) => {
    expect(rowFor(entries).standing).toBe(standing);
  });

  it('prints each cell of a row, with the roles and both window years', () => {
    const row = rowFor([entry('2024-12-31', 600), entry('2025-02-01', 1290, 'Government'), entry('2026-01-05', 90), entry('2026-01-06', 60, 'Other')]);
    expect(row).toMatchObject({
      roles: 'Senior, Staff',
      total: '23 / 80 h',
      government: '21.5 / 24 h',
      years: '2025: 21.5 h \u00b7 2026: 1.5 h',
    });
    // FY2025: the window moves to 2024–2025.
    expect(rowFor([entry('2024-12-31', 600), entry('2025-02-01', 1290)], 2025).years).toBe('2024: 10 h \u00b7 2025: 21.5 h');
  });
});

describe('CPE rows by the person’s setting', () => {
  // Viewed once 2026 has ended, so both window years are finished.
  const after = new Date(2027, 1, 10, 10, 0);
  const rowAfter = (entries: CpeEvent[], setting: Partial<Staff>) =>
    cpeRows({ ...emptyPacketData(), staff: [{ ...person('p'), ...setting }], cpe: new Map([['p', entries]]) }, 2026, after)[0]!;

  it('prints the plain full requirement without a basis line', () => {
    expect(rowAfter([], {}).basis).toBeNull();
  });

  it('holds a person first assigned in month 13 to 40 hours and says why', () => {
    const row = rowAfter([entry('2026-03-01', 12 * 60, 'Government'), entry('2026-04-01', 28 * 60)], { gagasFrom: day('2026-01-01') });
    expect(row).toMatchObject({ total: '40 / 40 h', government: '12 / 12 h', years: '2025: 0 h (no minimum) \u00b7 2026: 40 h', standing: 'On track' });
    expect(row.basis).toMatch(/^Full requirement\. Prorated to 12 of 24 months \(GAGAS work from Jan 1, 2026\): 80 h → 40 h, 24 h → 12 h; /);
  });

  it('prints a smaller yearly minimum and the exemption with its reason', () => {
    const row = rowAfter([], {
      gagasFrom: day('2026-11-01'),
      cpeExemptions: [{ id: 'x', staffId: 'p', fromDate: day('2026-12-01'), toDate: day('2027-01-31'), reason: 'Parental leave' }],
    });
    // Only November is required: 80 h × 1/24 rounds up to 4 h, 24 h × 1/24 to 1 h.
    expect(row).toMatchObject({ total: '0 / 4 h', government: '0 / 1 h', years: '2025: 0 h (no minimum) \u00b7 2026: 0 h (minimum 4 h)', standing: 'Below target' });
    expect(row.basis).toContain('(GAGAS work from Nov 1, 2026; exempt Dec 1, 2026 to Jan 31, 2027 (Parental leave))');
  });

  it.each([
    ['government hours only', { cpeBasis: 'GovernmentOnly' as const }, '24 h (not required)', '24 / 24 h', 'On track'],
    ['not subject, never below target', { cpeBasis: 'NotSubject' as const }, '24 h (not required)', '24 h (not required)', 'Not subject'],
  ])('%s', (_, setting, total, government, standing) => {
    const row = rowAfter([entry('2026-03-01', 24 * 60, 'Government')], setting);
    expect(row).toMatchObject({ total, government, standing });
    expect(row.basis).not.toBeNull();
  });
});

describe('names and orders the store cannot produce', () => {
  it('shows a staffing row of someone with no staff record as a former staff member', () => {
    const engagement = { id: 'e', tenantId: 't', title: 'Payroll', category: 'FinancialAudit' as const, status: 'Active' as const, year: 2025 };
    const rows = statementRows(
      [engagement],
      [{ id: 's', tenantId: 't', engagementId: 'e', staffId: 'gone', role: null, signedOn: day('2025-04-02'), note: 'late' }],
      new Map(),
      LOCALE,
    );
    expect(rows).toEqual([{ id: 's', engagement: 'Payroll', member: 'Former staff member', role: '\u2014', statement: 'Apr 2, 2025 \u00b7 late' }]);
  });

  it('lists findings by number, F-009 before F-010 before F-1000', () => {
    const finding = (shortId: string) => ({ id: shortId, auditId: 'e', shortId, title: 't', severity: 'Low', status: 'Open', isOverdue: false }) as Finding;
    const [only] = engagementFindings(
      [{ id: 'e', tenantId: 't', title: 'E', category: 'FinancialAudit', status: 'Active', year: 2025 }],
      [finding('F-1000'), finding('F-010'), finding('F-009')],
    );
    expect(only!.findings.map((line) => line.shortId)).toEqual(['F-009', 'F-010', 'F-1000']);
  });

  it.each([
    [null, null, '\u2014'],
    ['2024-01-01', null, 'Jan 1, 2024 \u2013 open'],
    [null, '2027-12-31', '\u2026 \u2013 Dec 31, 2027'],
  ])('a term from %s to %s reads %s', (start, end, text) => {
    expect(termText(start ? day(start) : null, end ? day(end) : null, LOCALE)).toBe(text);
  });
});

describe('packet from a stored shop', () => {
  it('filters the year-scoped sections by the period and keeps the register and peer reviews whole', async () => {
    const pat = await client.createStaff({ email: 'pat@example.org', displayName: 'Pat Lee', roles: ['Manager'] });
    const ana = await client.createStaff({ email: 'ana@example.org', displayName: 'Ana Diaz', roles: ['Staff'] });
    await client.createCpeEvent(pat.id, { eventDate: day('2025-05-01'), topic: 'GAGAS update', minutes: 90, category: 'Government' });

    const objective = await client.createQualityObjective({ component: 'GovernanceLeadership', text: 'Leadership sets the tone', code: 'GOV-1' });
    await client.createQualityRisk({ objectiveId: objective.id, description: 'Tone slips', likelihood: 'Low', impact: 'High' });

    const payroll = await client.createEngagement({ title: 'Payroll', category: 'FinancialAudit', year: 2025 });
    const grants = await client.createEngagement({ title: 'Grants', category: 'NonGagasEngagement', year: 2026 });
    await client.createEngagement({ title: 'Archive', category: 'PerformanceAudit', year: 2021 });
    const first = await client.createIndependenceAssessment(payroll.id);
    await client.updateIndependence(first.id, { determination: 'IndependentWithSafeguards', status: 'Completed' });
    const second = await client.createIndependenceAssessment(payroll.id);
    await client.updateIndependence(second.id, { determination: 'NotIndependent' });

    const onPayroll = await client.assignEngagementStaff({ engagementId: payroll.id, staffId: pat.id, role: 'Lead' });
    await client.updateEngagementStaff(onPayroll.id, { signedOn: day('2025-02-03') });
    await client.assignEngagementStaff({ engagementId: payroll.id, staffId: ana.id });
    await client.assignEngagementStaff({ engagementId: grants.id, staffId: ana.id });

    await client.recordIndependenceAffirmation({ staffId: ana.id, year: 2025, receivedOn: day('2025-01-10'), note: 'paper copy' });
    await client.recordIndependenceAffirmation({ staffId: pat.id, year: 2022, receivedOn: day('2022-01-10') });

    await client.createQualityPlanItem({ year: 2023, activity: 'Old review', category: 'Monitoring', targetDate: day('2023-03-01') });
    await client.createQualityPlanItem({ year: 2025, activity: 'Inspect files', category: 'Monitoring', targetDate: day('2025-09-01'), owner: 'Pat' });

    await client.createCommitteeComm({ commDate: day('2022-06-01'), type: 'Other', subject: 'Old report' });
    await client.createCommitteeComm({ commDate: day('2026-01-20'), type: 'Audit plan', subject: 'Plan', note: 'approved' });

    const critical = await client.createFinding({ engagementId: payroll.id, title: 'Ghost employees', severity: 'Critical', identifiedAt: day('2025-03-01'), dueDate: day('2025-06-01') });
    await client.createPeerReview({ reviewingOrg: 'State Auditors', reviewDate: day('2021-04-01'), rating: 'Pass' });
    await client.createPeerReview({ reviewingOrg: 'County Peers', reviewDate: day('2024-05-02'), rating: 'PassWithDeficiencies' });
    await client.createInspection({ auditId: payroll.id, inspectionDate: day('2025-11-01'), inspectorName: 'Quinn' });

    const data = await loadPacket(client);
    const packet = buildPacket(data, '2024\u20132026', today, todayUtc, LOCALE);

    expect(packet.sqm.summary).toBe('1 quality objectives \u00b7 1 quality risks \u00b7 0 documented responses.');
    expect(packet.sqm.objectives).toMatchObject([{ code: 'GOV-1', riskCount: 1 }]);
    expect([packet.windowStart, packet.windowEnd]).toEqual([2025, 2026]);
    expect(packet.cpe.map((row) => [row.name, row.total, row.government])).toEqual([
      ['Ana Diaz', '0 / 80 h', '0 / 24 h'],
      ['Pat Lee', '1.5 / 80 h', '1.5 / 24 h'],
    ]);
    // The first assessment recorded wins; the non-GAGAS engagement needs none and brings no team rows.
    expect(packet.assessments.map((row) => [row.engagement, row.determination, row.status])).toEqual([
      ['Grants', 'Not required (non-GAGAS)', '\u2014'],
      ['Payroll', 'Independent with safeguards', 'Completed'],
    ]);
    expect(packet.statements.map((row) => [row.engagement, row.member, row.role, row.statement])).toEqual([
      ['Payroll', 'Ana Diaz', '\u2014', 'Outstanding'],
      ['Payroll', 'Pat Lee', 'Lead', 'Feb 3, 2025'],
    ]);
    expect(packet.affirmations.map((row) => [row.member, row.year, row.received])).toEqual([['Ana Diaz', 2025, 'Jan 10, 2025 \u00b7 paper copy']]);
    expect(packet.plan.map((row) => [row.activity, row.owner, row.performed])).toEqual([['Inspect files', 'Pat', 'Not yet performed']]);
    expect(packet.communications.map((row) => [row.date, row.subject, row.how])).toEqual([['Jan 20, 2026', 'Plan \u00b7 approved', '\u2014']]);
    expect(packet.engagements.map((engagement) => engagement.title)).toEqual(['Grants', 'Payroll']);
    expect(packet.engagements[1]!.findings).toMatchObject([
      { shortId: critical.shortId, severity: 'Critical', severe: true, status: ' \u00b7 Open \u00b7 overdue' },
    ]);
    expect(packet.peerReview).toEqual({
      line: 'Most recent review May 2, 2024 \u00b7 next external peer review due May 2, 2027 (triennial).',
      rows: [
        expect.objectContaining({ organization: 'County Peers', rating: 'Pass with deficiencies' }),
        expect.objectContaining({ organization: 'State Auditors', rating: 'Pass' }),
      ],
    });
    expect(packet.inspections).toMatchObject([{ engagement: 'Payroll', inspector: 'Quinn', review: '\u2014', status: 'Open', closed: false }]);

    // No four-digit year: nothing is filtered and the window ends this year.
    const whole = buildPacket(data, 'all years', today, todayUtc, LOCALE);
    expect(whole.engagements.map((engagement) => engagement.title)).toEqual(['Archive', 'Grants', 'Payroll']);
    expect(whole.plan.map((row) => row.year)).toEqual([2023, 2025]);
    expect(whole.affirmations.map((row) => row.year)).toEqual([2022, 2025]);
    expect(whole.communications.map((row) => row.subject)).toEqual(['Old report', 'Plan \u00b7 approved']);
    expect(whole.windowEnd).toBe(2026);

    // One year: FY2025 keeps only that year and moves the window to 2024–2025.
    const one = buildPacket(data, 'FY2025', today, todayUtc, LOCALE);
    expect(one.engagements.map((engagement) => engagement.title)).toEqual(['Payroll']);
    expect(one.communications).toEqual([]);
    expect([one.windowStart, one.windowEnd]).toEqual([2024, 2025]);
  });
});

describe('content digest', () => {
  const digestOf = (data: PacketData, periodText: string, now = today, nowUtc = todayUtc) =>
    localEvidenceDigest(packetContent(data, periodText, now, nowUtc));

  it('follows what the packet shows for the period, and nothing else', async () => {
    await client.createQualityPlanItem({ year: 2026, activity: 'Digest: inspect', category: 'Monitoring', targetDate: day('2026-09-01') });
    const data = await loadPacket(client);
    const base = await digestOf(data, '2024\u20132026');
    expect(base).toMatch(/^[0-9a-f]{64}$/);

    // Later the same day, or printed again: the same digest.
    expect(await digestOf(await loadPacket(client), '2024\u20132026', new Date(2026, 5, 15, 18, 30))).toBe(base);

    // A record outside the period is not in the packet; one inside is.
    await client.createQualityPlanItem({ year: 2019, activity: 'Digest: old', category: 'Monitoring', targetDate: day('2019-09-01') });
    expect(await digestOf(await loadPacket(client), '2024\u20132026')).toBe(base);
    const inside = await client.createQualityPlanItem({ year: 2025, activity: 'Digest: new', category: 'Monitoring', targetDate: day('2025-09-01') });
    const withInside = await loadPacket(client);
    expect(await digestOf(withInside, '2024\u20132026')).not.toBe(base);
    await client.deleteQualityPlanItem(inside.id);
    expect(await digestOf(await loadPacket(client), '2024\u20132026')).toBe(base);

    // The period as typed and the organisation's names are part of it.
    expect(await digestOf(data, 'FY2024\u2013FY2026')).not.toBe(base);
    expect(await digestOf({ ...data, settings: { ...data.settings, organizationName: 'Renamed Office' } }, '2024\u20132026')).not.toBe(base);
    expect(await digestOf({ ...data, settings: { ...data.settings, organizationHead: 'New Head' } }, '2024\u20132026')).not.toBe(base);
    // The theme and the update check are not.
    expect(await digestOf({ ...data, settings: { ...data.settings, themePreference: 'dark', updateCheckOptIn: true } }, '2024\u20132026')).toBe(base);
  });

  it('names its format and leaves the preparation date out', () => {
    const content = packetContent(emptyPacketData(), '2024\u20132026', today, todayUtc);
    expect(content).toMatchObject({ format: 'tessary-packet/2', periodText: '2024\u20132026', packet: { period: { first: 2024, last: 2026 } } });
    expect(JSON.stringify(content)).not.toContain('Prepared');
  });
});

describe('signed evaluations changed after signing', () => {
  it.each([
    ['FY2026', '2024\u20132026', true],
    ['FY2023', '2024\u20132026', false],
    ['2023\u20132024', '2024\u20132026', true],
    ['FY2026', 'the last three years', true],
    ['Year one', '2024\u20132026', true],
  ])('evaluation %s in a packet for %s: %s', (periodLabel, periodText, expected) => {
    expect(evaluationInPeriod({ periodLabel }, periodText)).toBe(expected);
  });

  it.each([
    [['FY2026'], 'The signed evaluation FY2026 was changed after signing: its stored record no longer matches its content digest.'],
    [['FY2025', 'FY2026'], 'The signed evaluations FY2025 and FY2026 were changed after signing: their stored records no longer match their content digests.'],
    [['FY2024', 'FY2025', 'FY2026'], 'The signed evaluations FY2024, FY2025 and FY2026 were changed after signing: their stored records no longer match their content digests.'],
  ])('names %j in the warning', (labels, opening) => {
    expect(changedEvaluationsWarning(labels)).toBe(
      `${opening} A printed packet says \u201cRecord changed after signing\u201d in place of its own digest.`,
    );
  });
});

describe('attached evidence', () => {
  it('lists the files of the period’s annual evaluations after the rest, numbered on, and exports them', async () => {
    const audit = await client.createEngagement({ title: 'Evidence: fleet', category: 'PerformanceAudit', year: 2025 });
    const finding = await client.createFinding({ engagementId: audit.id, title: 'Fuel cards', severity: 'Low', identifiedAt: day('2025-04-01') });
    const signed = await client.createQualityEvaluation({ periodLabel: 'FY2025' });
    const draft = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    const old = await client.createQualityEvaluation({ periodLabel: 'FY2022' });
    const file = (name: string) => new File([`bytes of ${name}`], name, { type: 'application/pdf' });
    const memo = await client.attachFile('finding', finding.id, file('fuel memo.pdf'));
    const conclusion = await client.attachFile('quality_evaluation', signed.id, file('signed QC report.pdf'));
    const workpapers = await client.attachFile('quality_evaluation', draft.id, file('monitoring summary.pdf'));
    await client.attachFile('quality_evaluation', old.id, file('old report.pdf'));
    const signedNow = await client.signQualityEvaluation(signed.id, {
      conclusion: 'Achieves',
      conclusionBasis: 'Monitoring found nothing severe.',
      signedByName: 'Pat Lee',
      signedByTitle: 'Audit Director',
    });

    const evidence = buildPacket(await loadPacket(client), '2024\u20132026', today, todayUtc, LOCALE).evidence;
    const listed = evidence.map((row) => [row.number, row.record, row.fileName]);
    const signedOn = signedNow.signedAt!.toLocaleDateString(LOCALE, { timeZone: 'UTC', year: 'numeric', month: 'short', day: 'numeric' });
    expect(listed.slice(-3)).toEqual([
      [listed.at(-3)![0], `Finding ${finding.shortId} Fuel cards`, 'fuel memo.pdf'],
      [listed.at(-2)![0], 'Annual evaluation \u00b7 FY2026 (draft)', 'monitoring summary.pdf'],
      [listed.at(-1)![0], `Annual evaluation \u00b7 FY2025 (signed ${signedOn})`, 'signed QC report.pdf'],
    ]);
    // One list, numbered on from the rest; an evaluation outside the period brings no file.
    expect(evidence.map((row) => Number(row.number))).toEqual(evidence.map((_, index) => index + 1));
    expect(listed.map((row) => row[2])).not.toContain('old report.pdf');
    const oneYear = buildPacket(await loadPacket(client), 'FY2025', today, todayUtc, LOCALE).evidence;
    expect(oneYear.map((row) => row.fileName)).toEqual(['fuel memo.pdf', 'signed QC report.pdf']);

    // The host writes what the list names, the evaluations' files among them.
    const exported = await client.exportEvidence(
      'Evidence with evaluations',
      evidence.map((row) => ({ id: row.id, name: exportedFileName(row) })),
    );
    expect(exported.files.slice(-3)).toEqual([
      { name: exportedFileName(evidence.at(-3)!), sha256: memo.sha256 },
      { name: exportedFileName(evidence.at(-2)!), sha256: workpapers.sha256 },
      { name: exportedFileName(evidence.at(-1)!), sha256: conclusion.sha256 },
    ]);
  });
});
