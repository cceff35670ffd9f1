// The figure reads (CPE minutes by person, year and category; an audit year's
// findings counted by status and due date; finding summaries; one audit
// year's engagements; record counts) held to the whole-record
// computation they stand in for, on both clients: the same CPE standing from
// the rule, the same open and overdue counts, the same packet and home
// figures. The shop has the boundary cases: entries on 1 January and
// 31 December of window years, a category that does not qualify, a separated
// person, findings due yesterday, today and tomorrow on engagements of
// neighbouring years, and an engagement stored without a year, which counts in
// the current UTC year as it reads. An empty shop reads no figures at all.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { buildPacket } from '../../pages/packet/packet-rules';
import { loadPacket } from '../../pages/packet/packet-data';
import { packetContent } from '../../pages/packet/packet-digest';
import { loadDashboard } from '../../pages/home/dashboard-data';
import { dashboardFigures } from '../../pages/home/dashboard-figures';
import { clientKinds, contractTargets, type ClientKind } from '../../tests/contract';
import { todayDate } from '../conventions/dates';
import type { DataClient } from '../data-client';
import { hostCommands } from '../host-commands';
import { createPreviewClient } from '../preview/preview-client';
import type { PreviewStore } from '../preview/preview-store';
import { createSampleStore } from '../preview/sample-organisation';
import { isResolvedFindingStatus, type Finding, type FindingStatus } from '../records/findings';
import { cpeEventsByStaff, cpeFiguresByStaff, type CpeEvent } from '../records/staff';
import { countUnderYearlyMinimum, cpeStanding } from '../rules/cpe-standing';
import type { CpeCategory } from '../conventions/value-sets';

const targets = contractTargets();
const DB = 'sqlite:tarnwick.db';
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

/** Late on 20 May 2026 in UTC: already 21 May east of +00:30. */
const INSTANT = '2026-05-20T23:30:00.000Z';
const ZONES = ['UTC', 'Pacific/Kiritimati', 'America/Anchorage'] as const;

async function inZone<T>(zone: string, work: () => Promise<T>): Promise<T> {
  const saved = process.env.TZ;
  process.env.TZ = zone;
  try {
    return await work();
  } finally {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  }
}

/** A preview store with no records at all. */
function emptyStore(): PreviewStore {
  const store = createSampleStore() as unknown as Record<string, unknown>;
  for (const [key, value] of Object.entries(store)) if (Array.isArray(value)) store[key] = [];
  store.findingCounter = 0;
  return store as unknown as PreviewStore;
}

// Each person's entries: date, minutes, category.
const CPE: Record<string, [string, number, CpeCategory][]> = {
  // Every year boundary of the 2025-2026 window and just outside it.
  edges: [
    ['2024-12-31', 600, 'Government'],
    ['2025-01-01', 300, 'Government'],
    ['2025-12-31', 420, 'General'],
    ['2026-01-01', 90, 'General'],
    ['2026-12-31', 1200, 'Government'],
    ['2027-01-01', 45, 'General'],
  ],
  // Plenty of hours, most of them in a category that does not count.
  other: [
    ['2025-03-10', 3000, 'Other'],
    ['2025-06-01', 600, 'Government'],
    ['2026-02-02', 2400, 'Other'],
    ['2026-02-02', 1300, 'General'],
  ],
  // Short in 2025 and gone since; still printed in the packet, never counted on the home page.
  separated: [
    ['2025-01-01', 60, 'Government'],
    ['2025-12-31', 60, 'General'],
  ],
  // Two entries on the same day and category sum into one.
  met: [
    ['2025-05-05', 1500, 'Government'],
    ['2025-05-05', 1500, 'Government'],
    ['2026-05-05', 1500, 'General'],
    ['2026-12-31', 1, 'Other'],
  ],
  none: [],
  // Settings of their own (below): started GAGAS work mid-window; exempt for part of it, government hours only.
  hired: [
    ['2025-12-31', 500, 'General'],
    ['2026-01-01', 700, 'Government'],
  ],
  exempt: [
    ['2025-01-01', 800, 'Government'],
    ['2026-12-31', 300, 'Government'],
  ],
};

// Findings per engagement year: status and due date.
const FINDINGS: [status: FindingStatus, due: string | null][] = [
  ['Open', '2026-05-19'],
  ['Open', '2026-05-20'],
  ['InRemediation', '2026-05-21'],
  ['Draft', '2025-12-31'],
  ['Closed', '2026-01-01'],
  ['Remediated', '2026-05-19'],
  ['Cancelled', null],
  ['Open', null],
  ['Open', '2026-05-19'],
];

interface Shop {
  engagementYears: number[];
}

/** The boundary shop, written through the client, with an engagement stored without a year. */
async function seedShop(kind: ClientKind, client: DataClient, store: PreviewStore): Promise<Shop> {
  for (const [name, entries] of Object.entries(CPE)) {
    const person = await client.createStaff({ email: `${name}@example.org`, displayName: `CPE ${name}`, roles: ['Staff'] });
    for (const [date, minutes, category] of entries) {
      await client.createCpeEvent(person.id, { eventDate: day(date), topic: `${name} ${date}`, minutes, category });
    }
    if (name === 'separated') await client.updateStaff(person.id, { separationDate: day('2026-01-31') });
    if (name === 'hired') await client.updateStaff(person.id, { gagasFrom: day('2025-07-01') });
    if (name === 'exempt') {
      await client.updateStaff(person.id, { cpeBasis: 'GovernmentOnly' });
      await client.createCpeExemption(person.id, { fromDate: day('2025-03-01'), toDate: day('2025-08-31'), reason: 'Military service' });
    }
  }
  const engagementYears = [2025, 2026, 2027];
  for (const year of engagementYears) {
    for (const category of ['FinancialAudit', 'NonGagasEngagement'] as const) {
      const engagement = await client.createEngagement({ title: `${category} ${year}`, category, year });
      for (const [index, [status, due]] of FINDINGS.entries()) {
        const finding = await client.createFinding({
          engagementId: engagement.id,
          title: `${year} finding ${index}`,
          severity: index % 2 === 0 ? 'High' : 'Low',
          identifiedAt: day(`${year}-01-01`),
          dueDate: due === null ? null : day(due),
        });
        if (status !== 'Open') await client.updateFinding(finding.id, { status });
      }
    }
  }
  const objective = await client.createQualityObjective({ component: 'Resources', text: 'Staff are competent.' });
  await client.createQualityObjective({ component: 'EngagementPerformance', text: 'Work is supervised.' });
  const risk = await client.createQualityRisk({ objectiveId: objective.id, description: 'Turnover', likelihood: 'Medium', impact: 'High' });
  await client.createQualityRisk({ objectiveId: objective.id, description: 'Training gaps', likelihood: 'Low', impact: 'High' });
  await client.createQualityRisk({ objectiveId: objective.id, description: 'Workload', likelihood: 'High', impact: 'Low' });
  await client.createQualityResponse({ riskId: risk.id, description: 'Cross-training' });
  await client.createCommitteeMember({ name: 'Dana Whitfield' });
  await client.createFinding({ title: 'On no engagement', severity: 'Medium', identifiedAt: day('2026-01-01'), dueDate: day('2026-01-02') });
  // Stored without a year, as an older version could: it reads as the current UTC year.
  if (kind === 'database') {
    const host = targets.host();
    await host.invoke(hostCommands.loadDatabase, { db: DB });
    await host.invoke(hostCommands.execute, {
      db: DB,
      query: "INSERT INTO engagement (id, tenant_id, title, entity, category, status, year) VALUES ('eng_yearless', 'tnt_local', 'Yearless', NULL, 'PerformanceAudit', 'Active', NULL)",
      values: [],
    });
  } else {
    store.engagements.push({ id: 'eng_yearless', tenantId: 'tnt_local', title: 'Yearless', category: 'PerformanceAudit', status: 'Active', year: null as unknown as number });
  }
  const yearless = await client.createFinding({ engagementId: 'eng_yearless', title: 'On a yearless engagement', severity: 'High', identifiedAt: day('2026-01-01'), dueDate: day('2026-02-01') });
  expect(yearless.auditId).toBe('eng_yearless');
  return { engagementYears };
}

/** Everyone's whole entries, by person. */
async function wholeEntries(client: DataClient): Promise<Map<string, CpeEvent[]>> {
  return cpeEventsByStaff(await client.listCpeEvents());
}

/** What the home page counted from whole findings: the year's engagements' open and overdue findings. */
async function wholeFindingCounts(client: DataClient, year: number): Promise<{ open: number; overdue: number }> {
  const ids = new Set((await client.listEngagements()).filter((engagement) => engagement.year === year).map((engagement) => engagement.id));
  const mine = (await client.listFindings()).filter((finding) => finding.auditId !== null && ids.has(finding.auditId));
  return {
    open: mine.filter((finding) => !isResolvedFindingStatus(finding.status)).length,
    overdue: mine.filter((finding) => finding.isOverdue).length,
  };
}

const ids2026 = (engagements: readonly { id: string; year: number }[]) =>
  engagements.filter((engagement) => engagement.year === 2026).map((engagement) => engagement.id);

const groupKey = (status: string, dueDate: Date | null) => `${status} ${dueDate?.toISOString() ?? '-'}`;

/** Whole findings grouped as countFindings groups them. */
function groupedWhole(findings: readonly Finding[], ids: ReadonlySet<string>): Map<string, { isOverdue: boolean; count: number }> {
  const groups = new Map<string, { isOverdue: boolean; count: number }>();
  for (const finding of findings) {
    if (finding.auditId === null || !ids.has(finding.auditId)) continue;
    const key = groupKey(finding.status, finding.dueDate);
    const group = groups.get(key) ?? { isOverdue: finding.isOverdue, count: 0 };
    group.count += 1;
    groups.set(key, group);
  }
  return groups;
}

describe.each(clientKinds)('figure reads on the %s client', (kind: ClientKind) => {
  it('an empty shop has no figures', async () => {
    const client = kind === 'database' ? targets.client(kind) : createPreviewClient(emptyStore());
    expect(await client.listCpeFigures()).toEqual([]);
    expect(await client.listCpeFigures({ first: 2025, last: 2026 })).toEqual([]);
    expect(await client.listFindingSummaries()).toEqual([]);
    expect(await client.countFindings(2026)).toEqual([]);
    expect(await client.listEngagements(2026)).toEqual([]);
    expect(await client.countRecords()).toEqual({ engagements: 0, qualityObjectives: 0, qualityRisks: 0, qualityResponses: 0, committeeMembers: 0 });
    const packet = await loadPacket(client);
    expect(packet.cpe.size).toBe(0);
    const figures = dashboardFigures(await loadDashboard(client, 2026), day('2026-05-20'), new Date('2026-05-20T12:00:00'));
    expect([figures.openFindings, figures.overdueFindings, figures.cpeShort]).toEqual([0, 0, 0]);
  });

  describe('on the boundary shop', () => {
    let client: DataClient;
    let shop: Shop;
    beforeAll(async () => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date(INSTANT));
      const store = emptyStore();
      client = kind === 'database' ? targets.client(kind) : createPreviewClient(store);
      shop = await seedShop(kind, client, store);
    });
    afterAll(() => {
      vi.useRealTimers();
    });

    it('sums minutes by person, year and category, and keeps to the years asked for', async () => {
      const whole = await client.listCpeEvents();
      const all = await client.listCpeFigures();
      const sums = new Map<string, number>();
      for (const event of whole) {
        const key = `${event.userId} ${event.eventDate.getUTCFullYear()} ${event.category}`;
        sums.set(key, (sums.get(key) ?? 0) + event.minutes);
      }
      expect(new Map(all.map((figure) => [`${figure.staffId} ${figure.year} ${figure.category}`, figure.minutes]))).toEqual(sums);
      expect(all.length).toBe(sums.size);
      // Ordered by person, year and category.
      const keys = all.map((figure) => [figure.staffId, String(figure.year), figure.category].join(' '));
      expect(keys).toEqual([...keys].sort());
      const window = await client.listCpeFigures({ first: 2025, last: 2026 });
      expect(window).toEqual(all.filter((figure) => figure.year === 2025 || figure.year === 2026));
      expect(await client.listCpeFigures({ first: 2027, last: 2027 })).toEqual(all.filter((figure) => figure.year === 2027));
    });

    it.each(ZONES)('gives every person the standing of their whole entries, in every window and on any day (%s)', async (zone) => {
      await inZone(zone, async () => {
        const staff = await client.listStaff();
        const entries = await wholeEntries(client);
        const figures = cpeFiguresByStaff(await client.listCpeFigures());
        for (const today of [new Date(INSTANT), new Date('2027-01-01T00:30:00.000Z'), new Date('2028-03-01T12:00:00.000Z')]) {
          for (const year of [2024, 2025, 2026, 2027, 2028]) {
            const windowed = cpeFiguresByStaff(await client.listCpeFigures({ first: year - 1, last: year }));
            for (const person of staff) {
              const expected = cpeStanding(entries.get(person.id) ?? [], year, today, person);
              expect(cpeStanding(figures.get(person.id) ?? [], year, today, person), `${person.displayName} ${year}`).toEqual(expected);
              expect(cpeStanding(windowed.get(person.id) ?? [], year, today, person), `${person.displayName} ${year}`).toEqual(expected);
            }
            const people = (byStaff: Map<string, readonly { eventDate: Date; minutes: number; category: CpeCategory }[]>) =>
              staff.map((person) => ({ separationDate: person.separationDate, setting: person, entries: byStaff.get(person.id) ?? [] }));
            expect(countUnderYearlyMinimum(people(windowed), year, today)).toBe(countUnderYearlyMinimum(people(entries), year, today));
          }
        }
      });
    });

    it.each(ZONES)('counts an audit year’s findings as the whole findings of that year’s engagements group, overdue by today (%s)', async (zone) => {
      await inZone(zone, async () => {
        const engagements = await client.listEngagements();
        const findings = await client.listFindings();
        // 2026 is the current UTC year: the yearless engagement's findings count there.
        for (const year of [...shop.engagementYears, 2024]) {
          const ids = new Set(engagements.filter((engagement) => engagement.year === year).map((engagement) => engagement.id));
          const counted = await client.countFindings(year);
          expect(new Map(counted.map((group) => [groupKey(group.status, group.dueDate), { isOverdue: group.isOverdue, count: group.count }])), String(year)).toEqual(
            groupedWhole(findings, ids),
          );
          expect(counted.length > 0, String(year)).toBe(year !== 2024);
        }
        expect(ids2026(engagements)).toContain('eng_yearless');
      });
    });

    it('lists one audit year’s engagements as every engagement of that year reads, and counts each kind as its list', async () => {
      const every = await client.listEngagements();
      for (const year of [...shop.engagementYears, 2024]) {
        expect(await client.listEngagements(year), String(year)).toEqual(every.filter((engagement) => engagement.year === year));
      }
      expect((await client.listEngagements(2026)).map((engagement) => engagement.id)).toContain('eng_yearless');
      expect(await client.countRecords()).toEqual({
        engagements: every.length,
        qualityObjectives: (await client.listQualityObjectives()).length,
        qualityRisks: (await client.listQualityRisks()).length,
        qualityResponses: (await client.listQualityResponses()).length,
        committeeMembers: (await client.listCommitteeMembers()).length,
      });
    });

    it('lists every finding’s summary as the whole finding reads, in the same order', async () => {
      const whole = await client.listFindings();
      expect(await client.listFindingSummaries()).toEqual(
        whole.map(({ id, auditId, shortId, title, severity, status, dueDate, isOverdue }) => ({ id, auditId, shortId, title, severity, status, dueDate, isOverdue })),
      );
    });

    it.each(ZONES)('gives the home page the figures of the whole records in each audit year (%s)', async (zone) => {
      await inZone(zone, async () => {
        const clock = new Date();
        const staff = await client.listStaff();
        const entries = await wholeEntries(client);
        const engagements = await client.listEngagements();
        for (const year of [2024, 2025, 2026, 2027]) {
          const figures = dashboardFigures(await loadDashboard(client, year), todayDate(), clock);
          const whole = await wholeFindingCounts(client, year);
          const people = staff.map((person) => ({ separationDate: person.separationDate, setting: person, entries: entries.get(person.id) ?? [] }));
          const ofYear = engagements.filter((engagement) => engagement.year === year);
          expect(
            [figures.openFindings, figures.overdueFindings, figures.cpeShort, figures.yearEngagements, figures.activeEngagements, figures.gagasEngagements],
            String(year),
          ).toEqual([
            whole.open,
            whole.overdue,
            countUnderYearlyMinimum(people, year, clock),
            ofYear.length,
            ofYear.filter((engagement) => engagement.status === 'Active').length,
            ofYear.filter((engagement) => engagement.category !== 'NonGagasEngagement').length,
          ]);
          expect([figures.anyEngagement, figures.objectives, figures.risks, figures.responses, figures.members]).toEqual([true, 2, 3, 1, 1]);
        }
      });
    });

    it.each(ZONES)('builds the same packet, digest content included, as from whole records, for any period (%s)', async (zone) => {
      await inZone(zone, async () => {
        const narrow = await loadPacket(client);
        const entries = await wholeEntries(client);
        const whole = {
          ...narrow,
          cpe: new Map(narrow.staff.map((person) => [person.id, entries.get(person.id) ?? []])),
          findings: await client.listFindings(),
        };
        const today = new Date();
        for (const period of ['', '2025', '2024\u20132026', 'FY2026\u2013FY2027', '2027', '1999']) {
          expect(buildPacket(narrow, period, today, todayDate(), 'en-US'), period).toEqual(buildPacket(whole, period, today, todayDate(), 'en-US'));
          expect(packetContent(narrow, period, today, todayDate())).toEqual(packetContent(whole, period, today, todayDate()));
        }
      });
    });
  });
});
