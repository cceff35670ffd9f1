// Monitoring and evaluation, each case written once: through both data
// clients (peer reviews, QC inspections, and the annual evaluation with its
// signing, locks, frozen register and deficiencies), and in a database block
// for what only it has (the stored text, validation of stored rows, the safe
// default for unreadable JSON). Database state accumulates within this file,
// so each shared case makes its own records and picks them out by id.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clientKinds,
  contractTargets,
  expectUnknownIdCase,
  unknownIdCase,
  type ClientKind,
  type UnknownIdCase,
} from '../../tests/contract';
import { parseDayText } from '../conventions/dates';
import { ValidationError } from '../conventions/validation';
import type { DataClient } from '../data-client';
import { ENGAGEMENT_HAS_INSPECTIONS } from '../rules/engagement-rules';
import { monitoringPreview } from '../preview/monitoring-preview';
import { createSampleStore } from '../preview/sample-organisation';
import {
  qcReviewAreas,
  type EvaluationSignature,
  type QcInspectionInput,
  type RegisterSnapshot,
  type ReviewArea,
} from '../records/monitoring';
import { Database, type SqlBridge } from '../database/database';
import { monitoringOperations } from '../database/monitoring-operations';
import { sql as hostSql } from '../host';
import { hostCommands } from '../host-commands';
import { NO_DEFICIENCIES_ADDED_WHEN_SIGNED } from '../rules/monitoring-rules';

const targets = contractTargets();

afterEach(() => {
  vi.useRealTimers();
});

const day = (text: string): Date => parseDayText(text)!;

/** Pins the clock (Date only) to an instant; midday UTC keeps "today" on that day in nearby time zones. */
function at(instant: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
}
const onDay = (text: string): void => at(`${text}T12:00:00.000Z`);

/** A short random mark, for unique codes and for finding a case's own records among the file's. */
const mark = (): string => Math.random().toString(36).slice(2, 10);

const ids = <T extends { id: string }>(records: readonly T[]): string[] => records.map((r) => r.id);
const only = <T extends { id: string }>(records: readonly T[], wanted: readonly string[]): T[] =>
  records.filter((r) => wanted.includes(r.id));

const signature: EvaluationSignature = {
  conclusion: 'AchievesExceptFor',
  conclusionBasis: '  Two deficiencies in monitoring; remediation under way.  ',
  signedByName: 'Pat Lee',
  signedByTitle: '',
};

const checklist = (overrides: Partial<Record<string, Partial<ReviewArea>>> = {}): ReviewArea[] =>
  qcReviewAreas.map((area) => ({ key: area.key, result: 'Satisfactory', note: null, ...overrides[area.key] }));

async function newEngagement(client: DataClient): Promise<string> {
  const engagement = await client.createEngagement({ title: `Inspected ${mark()}`, category: 'PerformanceAudit', year: 2026 });
  return engagement.id;
}

async function findEvaluation(client: DataClient, id: string) {
  return (await client.listQualityEvaluations()).find((e) => e.id === id);
}

/**
 * A small register: an uncoded objective recorded before a coded one that
 * sorts first, a risk, and responses with an owner, without one, and with a
 * null owner. Returns the ids and the frozen form those records must take.
 */
async function buildRegister(client: DataClient) {
  const code = `RAP-${mark()}`;
  const second = await client.createQualityObjective({ component: 'Resources', text: 'Staff have current CPE', sortOrder: 90_001 });
  const first = await client.createQualityObjective({
    component: 'RiskAssessmentProcess',
    text: 'Objectives are set',
    code,
    sortOrder: 90_000,
  });
  const risk = await client.createQualityRisk({
    objectiveId: first.id,
    description: 'Stale objectives',
    likelihood: 'High',
    impact: 'Low',
  });
  const owned = await client.createQualityResponse({ riskId: risk.id, description: 'Annual review', ownerUserId: 'stf_owner' });
  const unowned = await client.createQualityResponse({ riskId: risk.id, description: 'Checklist' });
  const nullOwner = await client.createQualityResponse({ riskId: risk.id, description: 'Sign-off', ownerUserId: null });
  const frozen =
    '{"objectives":[' +
    `{"id":"${first.id}","tenantId":"tnt_local","component":"RiskAssessmentProcess","code":"${code}","text":"Objectives are set","sortOrder":90000},` +
    `{"id":"${second.id}","tenantId":"tnt_local","component":"Resources","code":null,"text":"Staff have current CPE","sortOrder":90001}],` +
    `"risks":[{"id":"${risk.id}","objectiveId":"${first.id}","description":"Stale objectives","likelihood":"High","impact":"Low"}],` +
    `"responses":[{"id":"${owned.id}","riskId":"${risk.id}","description":"Annual review","ownerUserId":"stf_owner"},` +
    `{"id":"${unowned.id}","riskId":"${risk.id}","description":"Checklist"},` +
    `{"id":"${nullOwner.id}","riskId":"${risk.id}","description":"Sign-off"}]}`;
  return {
    objectiveIds: [first.id, second.id],
    riskIds: [risk.id],
    responseIds: [owned.id, unowned.id, nullOwner.id],
    first,
    second,
    owned,
    frozen,
  };
}

/** Changes every value of a record in place, nested lists, objects and dates included. */
function scramble(value: unknown): void {
  if (Array.isArray(value)) {
    value.forEach(scramble);
    value.push('added by the caller');
  } else if (value instanceof Date) {
    value.setTime(0);
  } else if (value !== null && typeof value === 'object') {
    const record = value as Record<string, unknown>;
    for (const [field, inner] of Object.entries(record)) {
      if (inner !== null && typeof inner === 'object') scramble(inner);
      else record[field] = 'changed by the caller';
    }
  }
}

/** The part of a snapshot that a case's own register records make up, as compact JSON. */
function ownPart(snapshot: RegisterSnapshot | null, register: Awaited<ReturnType<typeof buildRegister>>): string {
  expect(snapshot).not.toBeNull();
  return JSON.stringify({
    objectives: only(snapshot!.objectives, register.objectiveIds),
    risks: only(snapshot!.risks, register.riskIds),
    responses: only(snapshot!.responses, register.responseIds),
  });
}

describe.each(clientKinds)('monitoring on the %s client', (kind: ClientKind) => {
  const open = (): DataClient => targets.client(kind);

  // -------------------------------------------------------------------------
  // The one difference in content: only the preview starts with records.

  const startingRecords: Record<ClientKind, { name: string; check: (client: DataClient) => Promise<void> }> = {
    preview: {
      name: 'the preview starts with the sample review and inspection, and no evaluation',
      async check(client) {
        const reviews = await client.listPeerReviews();
        expect(reviews).toHaveLength(1);
        expect(reviews[0]).toMatchObject({ reviewDate: day('2024-09-15'), rating: 'Pass', tenantId: 'tnt_local' });
        const inspections = await client.listInspections();
        expect(inspections).toHaveLength(1);
        const [inspection] = inspections;
        expect(ids(await client.listEngagements())).toContain(inspection!.auditId);
        expect(inspection).toMatchObject({ inspectionDate: day('2026-05-12'), status: 'Open', closedAt: null });
        expect(inspection!.findings).toEqual(expect.any(String));
        expect(inspection!.correctiveActions).toEqual(expect.any(String));
        expect(inspection!.reviewAreas).toHaveLength(3);
        expect(inspection!.reviewAreas).toEqual(
          expect.arrayContaining([
            { key: 'evidence', result: 'Satisfactory', note: null },
            { key: 'reporting', result: 'Satisfactory', note: null },
            { key: 'documentation', result: 'Concern', note: expect.any(String) },
          ]),
        );
        expect(await client.listQualityEvaluations()).toEqual([]);
        expect(await client.listQualityDeficiencies()).toEqual([]);
      },
    },
    database: {
      name: 'the database holds no sample records',
      async check(client) {
        const uuidId = /^[a-z]+_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
        for (const id of [...ids(await client.listPeerReviews()), ...ids(await client.listInspections())]) {
          expect(id).toMatch(uuidId);
        }
      },
    },
  };

  it(`starting records: ${startingRecords[kind].name}`, async () => {
    await startingRecords[kind].check(open());
  });

  // -------------------------------------------------------------------------

  // Each kind is made, then what the caller got back is scrambled all the way down.
  const handedOut: [string, (c: DataClient) => Promise<{ id: string }>, (c: DataClient) => Promise<{ id: string }[]>][] = [
    [
      'peer review',
      (c) => c.createPeerReview({ reviewingOrg: 'ALGA', reviewDate: day('2026-03-10'), rating: 'Pass', notes: 'n' }),
      (c) => c.listPeerReviews(),
    ],
    [
      'inspection and its checklist',
      async (c) =>
        c.createInspection({
          auditId: await newEngagement(c),
          inspectionDate: day('2026-04-20'),
          inspectorName: 'Ina',
          reviewAreas: checklist({ review: { result: 'Concern', note: 'Thin' } }),
        }),
      (c) => c.listInspections(),
    ],
    [
      'signed evaluation and its frozen register',
      async (c) => {
        await c.createQualityObjective({ component: 'Resources', text: 'Frozen' });
        const { id } = await c.createQualityEvaluation({ periodLabel: 'FY2026' });
        return c.signQualityEvaluation(id, signature);
      },
      (c) => c.listQualityEvaluations(),
    ],
    [
      'deficiency',
      async (c) => {
        const { id } = await c.createQualityEvaluation({ periodLabel: 'FY2026' });
        return c.createQualityDeficiency({ evaluationId: id, component: 'Resources', severity: 'Deficiency', description: 'd' });
      },
      (c) => c.listQualityDeficiencies(),
    ],
  ];

  it.each(handedOut)('hands out copies of the stored %s, never the record itself', async (_, make, list) => {
    const client = open();
    const made = await make(client);
    const { id } = made;
    const listed = (await list(client)).find((r) => r.id === id)!;
    const before = structuredClone(listed);
    scramble(made);
    scramble(listed);
    expect((await list(client)).find((r) => r.id === id)).toEqual(before);
  });

  // -------------------------------------------------------------------------

  describe('peer reviews', () => {
    it.each([
      [
        'left-out texts are stored as null',
        { reviewingOrg: 'ALGA Peer Review Program', reviewDate: day('2026-03-10'), rating: 'PassWithDeficiencies' as const },
        { scope: null, notes: null, reportUrl: null },
      ],
      [
        'given texts are kept exactly, an empty one included',
        {
          reviewingOrg: '  Öffentliche “Prüfer” — Team ',
          reviewDate: day('2026-03-10'),
          rating: 'Fail' as const,
          scope: '',
          notes: 'Line one\nLine two',
          reportUrl: 'https://example.org/report?id=1&x=2',
        },
        { scope: '', notes: 'Line one\nLine two', reportUrl: 'https://example.org/report?id=1&x=2' },
      ],
    ])('creates a review: %s', async (_, input, texts) => {
      const client = open();
      onDay('2026-03-10');
      const review = await client.createPeerReview(input);
      expect(review).toEqual({
        id: expect.stringMatching(/^pr_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/),
        tenantId: 'tnt_local',
        reviewingOrg: input.reviewingOrg,
        reviewDate: day('2026-03-10'),
        rating: input.rating,
        ...texts,
        createdAt: new Date('2026-03-10T12:00:00.000Z'),
        updatedAt: new Date('2026-03-10T12:00:00.000Z'),
      });
      expect((await client.listPeerReviews()).find((r) => r.id === review.id)).toEqual(review);
    });

    it('lists the latest review date first, whatever the order of recording', async () => {
      const client = open();
      const made: string[] = [];
      for (const date of ['2020-05-01', '2026-02-28', '2023-11-15']) {
        made.push((await client.createPeerReview({ reviewingOrg: date, reviewDate: day(date), rating: 'Pass' })).id);
      }
      const listed = only(await client.listPeerReviews(), made);
      expect(listed.map((r) => r.reviewingOrg)).toEqual(['2026-02-28', '2023-11-15', '2020-05-01']);
    });

    it('patches: left out stays, null clears, updatedAt moves; a patch naming nothing changes nothing', async () => {
      const client = open();
      onDay('2026-03-10');
      const created = await client.createPeerReview({
        reviewingOrg: 'ALGA',
        reviewDate: day('2025-06-01'),
        rating: 'Pass',
        scope: 'Whole system',
        notes: 'Kept',
        reportUrl: 'https://x.test',
      });
      at('2026-03-11T08:30:00.000Z');
      expect(await client.updatePeerReview(created.id, { scope: undefined })).toEqual(created);
      const updated = await client.updatePeerReview(created.id, { scope: null, rating: 'Fail', reviewDate: day('2026-01-31') });
      expect(updated).toEqual({
        ...created,
        scope: null,
        rating: 'Fail',
        reviewDate: day('2026-01-31'),
        updatedAt: new Date('2026-03-11T08:30:00.000Z'),
      });
      expect((await client.listPeerReviews()).find((r) => r.id === created.id)).toEqual(updated);
    });

    describe('a value that would make the list unreadable is refused before anything is kept', () => {
      const valid = { reviewingOrg: 'ALGA', reviewDate: day('2026-03-10'), rating: 'Pass' as const };
      it.each([
        ['reviewingOrg', { ...valid, reviewingOrg: '' }],
        ['rating', { ...valid, rating: 'Excellent' as never }],
        ['reviewDate', { ...valid, reviewDate: new Date('not a date') }],
      ])('on create: %s', async (field, input) => {
        const client = open();
        const before = await client.listPeerReviews();
        const failure = client.createPeerReview(input);
        await expect(failure).rejects.toBeInstanceOf(ValidationError);
        await expect(failure).rejects.toThrow(field);
        expect(await client.listPeerReviews()).toEqual(before);
      });

      it.each([
        ['reviewingOrg', { reviewingOrg: '' }],
        ['reviewingOrg', { reviewingOrg: null as never }],
        ['rating', { rating: 'Excellent' as never }],
      ])('on update: %s', async (field, patch) => {
        const client = open();
        const created = await client.createPeerReview(valid);
        await expect(client.updatePeerReview(created.id, { notes: 'Would be written', ...patch })).rejects.toThrow(field);
        expect((await client.listPeerReviews()).find((r) => r.id === created.id)).toEqual(created);
      });
    });

    it('deletes a review', async () => {
      const client = open();
      const { id } = await client.createPeerReview({ reviewingOrg: 'Gone', reviewDate: day('2026-01-01'), rating: 'Pass' });
      await client.deletePeerReview(id);
      expect(ids(await client.listPeerReviews())).not.toContain(id);
    });
  });

  // -------------------------------------------------------------------------

  describe('QC inspections', () => {
    const base = async (client: DataClient): Promise<QcInspectionInput> => ({
      auditId: await newEngagement(client),
      inspectionDate: day('2026-04-20'),
      inspectorName: 'External reviewer — ALGA',
    });

    it('creates an open inspection with an empty checklist when none is given', async () => {
      const client = open();
      const input = await base(client);
      const inspection = await client.createInspection(input);
      expect(inspection).toMatchObject({
        id: expect.stringMatching(/^insp_[0-9a-f-]{36}$/),
        tenantId: 'tnt_local',
        auditId: input.auditId,
        inspectionDate: day('2026-04-20'),
        inspectorName: 'External reviewer — ALGA',
        scope: null,
        findings: null,
        correctiveActions: null,
        reviewAreas: [],
        status: 'Open',
        closedAt: null,
      });
      expect(inspection.createdAt).toEqual(inspection.updatedAt);
      expect((await client.listInspections()).find((i) => i.id === inspection.id)).toEqual(inspection);
    });

    it('keeps the engagement while it has an inspection, and lets it go once the inspection is deleted', async () => {
      const client = open();
      const inspection = await client.createInspection(await base(client));
      await expect(client.deleteEngagement(inspection.auditId)).rejects.toThrow(ENGAGEMENT_HAS_INSPECTIONS);
      expect(ids(await client.listInspections())).toContain(inspection.id);
      await client.deleteInspection(inspection.id);
      await client.deleteEngagement(inspection.auditId);
      expect(ids(await client.listEngagements())).not.toContain(inspection.auditId);
    });

    it('lists the latest inspection date first', async () => {
      const client = open();
      const input = await base(client);
      const made: string[] = [];
      for (const date of ['2025-01-10', '2026-06-01', '2025-09-30']) {
        made.push((await client.createInspection({ ...input, inspectorName: date, inspectionDate: day(date) })).id);
      }
      expect(only(await client.listInspections(), made).map((i) => i.inspectorName)).toEqual([
        '2026-06-01',
        '2025-09-30',
        '2025-01-10',
      ]);
    });

    it('updates the patched fields and the whole checklist, never the engagement, dropping unnamed area keys', async () => {
      const client = open();
      onDay('2026-04-20');
      const input = await base(client);
      const created = await client.createInspection({ ...input, scope: 'Workpapers', reviewAreas: checklist() });
      at('2026-04-21T09:15:00.000Z');
      const areas = checklist({ eqcr: { result: 'NotApplicable' } }).slice(6);
      const updated = await client.updateInspection(created.id, {
        scope: null,
        findings: 'Two gaps',
        reviewAreas: [...areas, { key: 'planning', result: 'Concern', note: 'Thin', label: 'x' } as ReviewArea],
        auditId: 'eng_other',
      } as never);
      expect(updated).toEqual({
        ...created,
        scope: null,
        findings: 'Two gaps',
        reviewAreas: [...areas, { key: 'planning', result: 'Concern', note: 'Thin' }],
        updatedAt: new Date('2026-04-21T09:15:00.000Z'),
      });
      expect((await client.listInspections()).find((i) => i.id === created.id)).toEqual(updated);
    });

    it('moves closedAt with the status: each close stamps its day, reopening clears, other edits leave it', async () => {
      const client = open();
      const { id } = await client.createInspection(await base(client));
      onDay('2026-05-02');
      expect(await client.updateInspection(id, { status: 'Closed' })).toMatchObject({ status: 'Closed', closedAt: day('2026-05-02') });
      onDay('2026-05-04');
      expect((await client.updateInspection(id, { findings: 'Late note' })).closedAt).toEqual(day('2026-05-02'));
      onDay('2026-05-05');
      expect(await client.updateInspection(id, { status: 'Closed' })).toMatchObject({ status: 'Closed', closedAt: day('2026-05-05') });
      expect(await client.updateInspection(id, { status: 'Open' })).toMatchObject({ status: 'Open', closedAt: null });
      expect((await client.listInspections()).find((i) => i.id === id)).toMatchObject({ status: 'Open', closedAt: null });
    });

    // A character outside the basic plane counts once, as the user sees it.
    it.each([
      { length: '10,000 plain characters', note: 'x'.repeat(10_000), accepted: true },
      { length: '10,001 plain characters', note: 'x'.repeat(10_001), accepted: false },
      { length: '10,000 characters beyond the basic plane', note: '📋'.repeat(10_000), accepted: true },
    ])('a review-area note of $length on create: accepted $accepted', async ({ note, accepted }) => {
      const client = open();
      const input = { ...(await base(client)), reviewAreas: checklist({ evidence: { result: 'Concern', note } }) };
      if (accepted) {
        const created = await client.createInspection(input);
        expect((await client.listInspections()).find((i) => i.id === created.id)!.reviewAreas[5]!.note).toBe(note);
      } else {
        const before = await client.listInspections();
        await expect(client.createInspection(input)).rejects.toThrow(/reviewAreas\.5\.note/);
        expect(await client.listInspections()).toEqual(before);
      }
    });

    it.each([
      ['a key outside the checklist', [{ key: 'ethics', result: 'Satisfactory', note: null }], 'reviewAreas.0.key'],
      ['an empty key', [{ key: '', result: 'Satisfactory', note: null }], 'reviewAreas.0.key'],
      ['an unknown result', [{ key: 'planning', result: 'Fine', note: null }], 'reviewAreas.0.result'],
      ['a missing note', [{ key: 'planning', result: 'Concern' }], 'reviewAreas.0.note'],
      ['a list that is not a list', { key: 'planning' }, 'reviewAreas'],
    ])('refuses a new inspection with %s, keeping nothing', async (_, reviewAreas, field) => {
      const client = open();
      const input = { ...(await base(client)), reviewAreas: reviewAreas as never };
      const before = await client.listInspections();
      await expect(client.createInspection(input)).rejects.toThrow(field);
      expect(await client.listInspections()).toEqual(before);
    });

    it.each([
      ['a key outside the checklist', [{ key: 'ethics', result: 'Satisfactory', note: null }], 'reviewAreas.0.key'],
      ['an unknown result', [{ key: 'planning', result: 'Fine', note: null }], 'reviewAreas.0.result'],
      ['a missing note', [{ key: 'planning', result: 'Concern' }], 'reviewAreas.0.note'],
      ['a note over 10,000 characters', [{ key: 'review', result: 'Concern', note: 'y'.repeat(10_001) }], 'reviewAreas.0.note'],
    ])('refuses a checklist with %s on update, changing nothing else', async (_, reviewAreas, field) => {
      const client = open();
      const created = await client.createInspection({ ...(await base(client)), reviewAreas: checklist() });
      const failure = client.updateInspection(created.id, {
        status: 'Closed',
        inspectorName: 'Changed',
        reviewAreas: reviewAreas as never,
      });
      await expect(failure).rejects.toBeInstanceOf(ValidationError);
      await expect(failure).rejects.toThrow(field);
      expect((await client.listInspections()).find((i) => i.id === created.id)).toEqual(created);
    });

    it.each([
      ['inspectorName', { inspectorName: '' }],
      ['status', { status: 'Pending' as never }],
      ['inspectionDate', { inspectionDate: new Date(Number.NaN) }],
    ])('refuses a patch whose %s would make the list unreadable', async (field, patch) => {
      const client = open();
      const created = await client.createInspection(await base(client));
      await expect(client.updateInspection(created.id, { scope: 'Would be written', ...patch })).rejects.toThrow(field);
      expect((await client.listInspections()).find((i) => i.id === created.id)).toEqual(created);
    });

    it('deletes an inspection', async () => {
      const client = open();
      const { id } = await client.createInspection(await base(client));
      await client.deleteInspection(id);
      expect(ids(await client.listInspections())).not.toContain(id);
    });
  });

  // -------------------------------------------------------------------------

  describe('quality evaluations', () => {
    it('creates a draft as built from the input; a second with the same label is not refused', async () => {
      const client = open();
      const label = `FY2026 ${mark()}`;
      const evaluation = await client.createQualityEvaluation({ periodLabel: label });
      expect(evaluation).toEqual({
        id: expect.stringMatching(/^qev_[0-9a-f-]{36}$/),
        tenantId: 'tnt_local',
        periodLabel: label,
        status: 'Draft',
        conclusion: null,
        conclusionBasis: null,
        signedByName: null,
        signedByTitle: null,
        signedAt: null,
        registerSnapshot: null,
        contentDigest: null,
      });
      await client.createQualityEvaluation({ periodLabel: label });
      const listed = (await client.listQualityEvaluations()).filter((e) => e.periodLabel === label);
      expect(listed).toHaveLength(2);
      expect(listed).toContainEqual(evaluation);
    });

    it('lists the newest created first', async () => {
      const client = open();
      const made: string[] = [];
      for (const [label, instant] of [
        ['FY2024', '2025-01-05T09:00:00.000Z'],
        ['FY2025', '2026-01-05T09:00:00.000Z'],
        ['FY2026', '2027-01-05T09:00:00.000Z'],
      ]) {
        at(instant!);
        made.push((await client.createQualityEvaluation({ periodLabel: label! })).id);
      }
      expect(only(await client.listQualityEvaluations(), made).map((e) => e.periodLabel)).toEqual(['FY2026', 'FY2025', 'FY2024']);
    });

    it('signs a draft: texts unchanged, today as the signing day, and the register frozen in its fixed shape', async () => {
      const client = open();
      const register = await buildRegister(client);
      const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
      onDay('2027-01-15');
      const signed = await client.signQualityEvaluation(id, signature);
      expect(signed).toMatchObject({
        id,
        status: 'Signed',
        conclusion: 'AchievesExceptFor',
        conclusionBasis: signature.conclusionBasis,
        signedByName: 'Pat Lee',
        signedByTitle: '',
        signedAt: day('2027-01-15'),
      });
      expect(ownPart(signed.registerSnapshot, register)).toBe(register.frozen);
      expect(await findEvaluation(client, id)).toEqual(signed);
    });

    it('keeps the frozen register when the live register changes afterwards', async () => {
      const client = open();
      const register = await buildRegister(client);
      const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
      const signed = await client.signQualityEvaluation(id, signature);
      await client.updateQualityObjective(register.second.id, { text: 'Rewritten', sortOrder: 1 });
      await client.deleteQualityResponse(register.owned.id);
      await client.deleteQualityObjective(register.first.id);
      const added = await client.createQualityObjective({ component: 'Resources', text: 'Added after signing' });
      const stored = (await findEvaluation(client, id))!.registerSnapshot;
      expect(stored).toEqual(signed.registerSnapshot);
      expect(ownPart(stored, register)).toBe(register.frozen);
      expect(ids(stored!.objectives)).not.toContain(added.id);
    });

    it.each([
      ['a basis of three spaces', { conclusionBasis: '   ' }, 'a written basis for the conclusion is required'],
      ['both blank (the basis is reported)', { conclusionBasis: '', signedByName: '' }, 'a written basis for the conclusion is required'],
      ['a blank signer name', { signedByName: ' \t\n' }, 'the signer name is required'],
    ])('refuses to sign with %s and changes nothing', async (_, overrides, message) => {
      const client = open();
      const draft = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
      await expect(client.signQualityEvaluation(draft.id, { ...signature, ...overrides })).rejects.toThrow(message);
      expect(await findEvaluation(client, draft.id)).toEqual(draft);
      expect((await client.signQualityEvaluation(draft.id, signature)).status).toBe('Signed');
    });

    it('lets exactly one of two signings started together win', async () => {
      const client = open();
      const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
      const results = await Promise.allSettled([
        client.signQualityEvaluation(id, { ...signature, signedByName: 'First' }),
        client.signQualityEvaluation(id, { ...signature, signedByName: 'Second' }),
      ]);
      const won = results.filter((r) => r.status === 'fulfilled');
      const lost = results.filter((r): r is PromiseRejectedResult => r.status === 'rejected');
      expect(won).toHaveLength(1);
      expect(lost).toHaveLength(1);
      expect((lost[0]!.reason as Error).message).toBe('evaluation is already signed (or was not found)');
      const winner = (won[0] as PromiseFulfilledResult<{ signedByName: string }>).value.signedByName;
      expect((await findEvaluation(client, id))!.signedByName).toBe(winner);
    });

    it('refuses to sign again and leaves the first signature and its frozen register as they were', async () => {
      const client = open();
      const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
      onDay('2027-01-15');
      const first = await client.signQualityEvaluation(id, signature);
      onDay('2027-02-01');
      const register = await buildRegister(client);
      await expect(
        client.signQualityEvaluation(id, { ...signature, conclusion: 'Achieves', signedByName: 'Someone else' }),
      ).rejects.toThrow('evaluation is already signed (or was not found)');
      const stored = await findEvaluation(client, id);
      expect(stored).toEqual(first);
      expect(ids(stored!.registerSnapshot!.objectives)).not.toContain(register.first.id);
    });

    describe('deleting', () => {
      it('removes a draft together with its deficiencies, and nothing of another evaluation', async () => {
        const client = open();
        const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
        const other = await client.createQualityEvaluation({ periodLabel: 'FY2025' });
        const made: string[] = [];
        for (const evaluationId of [id, id, other.id]) {
          const d = await client.createQualityDeficiency({ evaluationId, component: 'Resources', severity: 'Deficiency', description: 'd' });
          made.push(d.id);
        }
        await client.deleteQualityEvaluation(id);
        expect(await findEvaluation(client, id)).toBeUndefined();
        expect(await findEvaluation(client, other.id)).toEqual(other);
        expect(await client.listQualityDeficiencies(id)).toEqual([]);
        expect(ids(only(await client.listQualityDeficiencies(), made))).toEqual([made[2]]);
      });

      it('refuses a signed evaluation and removes nothing', async () => {
        const client = open();
        const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
        const deficiency = await client.createQualityDeficiency({
          evaluationId: id,
          component: 'Resources',
          severity: 'Deficiency',
          description: 'd',
        });
        const signed = await client.signQualityEvaluation(id, signature);
        await expect(client.deleteQualityEvaluation(id)).rejects.toThrow('signed evaluations cannot be deleted');
        expect(await findEvaluation(client, id)).toEqual(signed);
        expect(await client.listQualityDeficiencies(id)).toEqual([deficiency]);
      });
    });
  });

  // -------------------------------------------------------------------------

  describe('quality deficiencies', () => {
    const input = (evaluationId: string) => ({
      evaluationId,
      component: 'MonitoringRemediation' as const,
      severity: 'SevereDeficiency' as const,
      description: 'Inspections were not performed in FY2026.',
    });

    /** A client with a draft evaluation and a second evaluation that holds one deficiency and is then signed. */
    async function setUp() {
      const client = open();
      const draftId = (await client.createQualityEvaluation({ periodLabel: 'FY2026' })).id;
      const signedId = (await client.createQualityEvaluation({ periodLabel: 'FY2025' })).id;
      const locked = await client.createQualityDeficiency(input(signedId));
      await client.signQualityEvaluation(signedId, signature);
      return { client, draftId, signedId, locked };
    }

    it('records a deficiency on a draft and returns it as built from the input', async () => {
      const { client, draftId } = await setUp();
      const deficiency = await client.createQualityDeficiency({ ...input(draftId), rootCause: null, remediation: 'Hire an inspector' });
      expect(deficiency).toEqual({
        id: expect.stringMatching(/^qdf_[0-9a-f-]{36}$/),
        tenantId: 'tnt_local',
        ...input(draftId),
        rootCause: null,
        remediation: 'Hire an inspector',
        remediatedAt: null,
      });
      expect(await client.listQualityDeficiencies(draftId)).toEqual([deficiency]);
    });

    it('refuses to add to a signed evaluation and records nothing', async () => {
      const { client, signedId } = await setUp();
      const before = await client.listQualityDeficiencies();
      await expect(client.createQualityDeficiency(input(signedId))).rejects.toThrow('cannot add deficiencies to a signed evaluation');
      expect(await client.listQualityDeficiencies()).toEqual(before);
    });

    it('lists one evaluation’s deficiencies, or all, in the order of recording', async () => {
      const { client, draftId, signedId, locked } = await setUp();
      const other = await client.createQualityEvaluation({ periodLabel: 'FY2027' });
      const made = [locked.id];
      for (const [evaluationId, description, instant] of [
        [draftId, 'first', '2099-03-01T09:00:00.000Z'],
        [other.id, 'other', '2099-03-01T10:00:00.000Z'],
        [draftId, 'second', '2099-03-02T10:00:00.000Z'],
      ] as const) {
        at(instant);
        made.push((await client.createQualityDeficiency({ ...input(evaluationId), description })).id);
      }
      expect((await client.listQualityDeficiencies(draftId)).map((d) => d.description)).toEqual(['first', 'second']);
      expect((await client.listQualityDeficiencies(signedId)).map((d) => d.id)).toEqual([locked.id]);
      expect(ids(only(await client.listQualityDeficiencies(), made))).toEqual(made);
    });

    it('keeps the first remediation day, clears it on reopening, and does so on a signed evaluation', async () => {
      const { client, locked } = await setUp();
      onDay('2026-03-10');
      expect((await client.closeQualityDeficiency(locked.id)).remediatedAt).toEqual(day('2026-03-10'));
      onDay('2026-03-12');
      expect((await client.closeQualityDeficiency(locked.id)).remediatedAt).toEqual(day('2026-03-10'));
      expect((await client.reopenQualityDeficiency(locked.id)).remediatedAt).toBeNull();
      onDay('2026-03-14');
      expect(await client.closeQualityDeficiency(locked.id)).toEqual({ ...locked, remediatedAt: day('2026-03-14') });
      expect(await client.listQualityDeficiencies(locked.evaluationId)).toEqual([{ ...locked, remediatedAt: day('2026-03-14') }]);
    });

    it('removes a deficiency of a draft', async () => {
      const { client, draftId } = await setUp();
      const kept = await client.createQualityDeficiency(input(draftId));
      const gone = await client.createQualityDeficiency(input(draftId));
      await client.deleteQualityDeficiency(gone.id);
      expect(await client.listQualityDeficiencies(draftId)).toEqual([kept]);
    });

    it('refuses to remove a deficiency of a signed evaluation', async () => {
      const { client, locked } = await setUp();
      await expect(client.deleteQualityDeficiency(locked.id)).rejects.toThrow('cannot remove deficiencies from a signed evaluation');
      expect(await client.listQualityDeficiencies(locked.evaluationId)).toEqual([locked]);
    });
  });

  // -------------------------------------------------------------------------
  // The one difference in order: codes of objectives sharing a sort order are
  // compared byte-wise by the database and in the user's locale by the preview.

  const codeOrder: Record<ClientKind, { name: string; expected: (tag: string) => (string | null)[] }> = {
    database: { name: 'byte-wise: upper case before lower case', expected: (tag) => [null, `${tag}-B`, `${tag}-a`] },
    preview: { name: 'locale order: letters before their case', expected: (tag) => [null, `${tag}-a`, `${tag}-B`] },
  };

  it(`freezes objectives of one sort order with null codes first, then ${codeOrder[kind].name}`, async () => {
    const client = open();
    const tag = `ORD-${mark()}`;
    const made: string[] = [];
    for (const code of [`${tag}-a`, `${tag}-B`, null]) {
      made.push((await client.createQualityObjective({ component: 'Resources', text: `Code ${code}`, code, sortOrder: 80_000 })).id);
    }
    const { id } = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    const signed = await client.signQualityEvaluation(id, signature);
    expect(only(signed.registerSnapshot!.objectives, made).map((o) => o.code)).toEqual(codeOrder[kind].expected(tag));
  });
});

// ---------------------------------------------------------------------------
// Every operation here given an id no record has, in one table: an update, a
// signing, closing or reopening fails with its message, a removal of a review,
// inspection or deficiency does nothing and says nothing (of an evaluation it
// is reported), and a record naming a parent that does not exist is refused.
// Whichever it is, the records are as they were.

const aDeficiency = { component: 'MonitoringRemediation', severity: 'SevereDeficiency', description: 'd' } as const;
const unknownIds: UnknownIdCase[] = [
  unknownIdCase(
    'updatePeerReview of an unknown review, with a patch',
    (c) => c.updatePeerReview('pr_missing', { rating: 'Pass' }),
    { fails: 'peer review pr_missing not found' },
    (c) => c.listPeerReviews(),
  ),
  unknownIdCase(
    'updatePeerReview of an unknown review, with an empty patch',
    (c) => c.updatePeerReview('pr_missing', {}),
    { fails: 'peer review pr_missing not found' },
    (c) => c.listPeerReviews(),
  ),
  unknownIdCase('deletePeerReview of an unknown review', (c) => c.deletePeerReview('pr_missing'), 'quietly', (c) => c.listPeerReviews()),
  unknownIdCase(
    'createInspection of an unknown engagement',
    (c) => c.createInspection({ auditId: 'eng_missing', inspectionDate: day('2026-04-20'), inspectorName: 'External reviewer \u2014 ALGA' }),
    { fails: 'FOREIGN KEY constraint failed' },
    (c) => c.listInspections(),
  ),
  unknownIdCase(
    'updateInspection of an unknown inspection, with a patch',
    (c) => c.updateInspection('insp_missing', { inspectorName: 'Someone' }),
    { fails: 'inspection insp_missing not found' },
    (c) => c.listInspections(),
  ),
  unknownIdCase(
    'updateInspection of an unknown inspection, with an empty patch',
    (c) => c.updateInspection('insp_missing', {}),
    { fails: 'inspection insp_missing not found' },
    (c) => c.listInspections(),
  ),
  unknownIdCase('deleteInspection of an unknown inspection', (c) => c.deleteInspection('insp_missing'), 'quietly', (c) =>
    c.listInspections(),
  ),
  unknownIdCase(
    'signQualityEvaluation of an unknown evaluation',
    (c) => c.signQualityEvaluation('qev_missing', signature),
    { fails: 'evaluation is already signed (or was not found)' },
    (c) => c.listQualityEvaluations(),
  ),
  unknownIdCase(
    'deleteQualityEvaluation of an unknown evaluation',
    (c) => c.deleteQualityEvaluation('qev_missing'),
    { fails: 'quality evaluation qev_missing not found' },
    (c) => c.listQualityEvaluations(),
  ),
  unknownIdCase(
    'createQualityDeficiency for an unknown evaluation',
    (c) => c.createQualityDeficiency({ evaluationId: 'qev_missing', ...aDeficiency }),
    { fails: 'quality evaluation qev_missing not found' },
    (c) => c.listQualityDeficiencies(),
  ),
  unknownIdCase(
    'closeQualityDeficiency of an unknown deficiency',
    (c) => c.closeQualityDeficiency('qdf_missing'),
    { fails: 'quality deficiency qdf_missing not found' },
    (c) => c.listQualityDeficiencies(),
  ),
  unknownIdCase(
    'reopenQualityDeficiency of an unknown deficiency',
    (c) => c.reopenQualityDeficiency('qdf_missing'),
    { fails: 'quality deficiency qdf_missing not found' },
    (c) => c.listQualityDeficiencies(),
  ),
  unknownIdCase('deleteQualityDeficiency of an unknown deficiency', (c) => c.deleteQualityDeficiency('qdf_missing'), 'quietly', (c) =>
    c.listQualityDeficiencies(),
  ),
];

describe.each(clientKinds)('an id no record has, on the %s client', (kind: ClientKind) => {
  it.each(unknownIds)('%s', async (...row) => {
    await expectUnknownIdCase(targets.client(kind), row);
  });
});

// ---------------------------------------------------------------------------
// The preview module over a sample store, where the store itself is the point.

// The database's own side. Its cases start from empty monitoring tables and
// one closed engagement to inspect.
describe('monitoring records in the database', () => {
  const DB = 'sqlite:tarnwick.db';
  const ENGAGEMENT = 'eng_inspected';
  const OLD_STAMP = '2000-01-01T00:00:00.000Z';
  const stored = (text: string): string => `${text}T00:00:00.000Z`;
  const ops = () => monitoringOperations(new Database());
  const rawSelect = async <Row = Record<string, unknown>>(query: string, values: unknown[] = []) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    return (await targets.host().invoke(hostCommands.select, { db: DB, query, values })) as Row[];
  };
  const rawExecute = async (query: string, values: unknown[] = []) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
  };
  /** A row written directly, as an older version or another tool might have left it. */
  const insertRow = (table: string, row: Record<string, unknown>) =>
    rawExecute(
      `INSERT INTO ${table} (${Object.keys(row).join(', ')}) VALUES (${Object.keys(row).map((_, i) => `$${i + 1}`).join(', ')})`,
      Object.values(row),
    );
  function captureWarnings(): string[] {
    const warnings: string[] = [];
    vi.spyOn(console, 'warn').mockImplementation((...args: unknown[]) => {
      warnings.push(args.map(String).join(' '));
    });
    return warnings;
  }
  const signature: EvaluationSignature = {
    conclusion: 'AchievesExceptFor',
    conclusionBasis: '  Two deficiencies in monitoring; remediation under way.  ',
    signedByName: 'Pat Lee',
    signedByTitle: '',
  };

  beforeEach(async () => {
    for (const table of ['peer_review', 'qc_inspection', 'quality_evaluation', 'quality_objective']) await rawExecute(`DELETE FROM ${table}`);
    await rawExecute(
      `INSERT OR IGNORE INTO engagement (id, tenant_id, title, entity, category, status, year)
       VALUES ($1, 'tnt_local', 'Payroll audit', NULL, 'PerformanceAudit', 'Closed', 2026)`,
      [ENGAGEMENT],
    );
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  describe('stored text', () => {
    it('a peer review stores left-out texts as NULL, its day at UTC midnight and a full stamp', async () => {
      await ops().createPeerReview({ reviewingOrg: 'ALGA Peer Review Program', reviewDate: day('2026-03-10'), rating: 'PassWithDeficiencies' });
      const [row] = await rawSelect('SELECT * FROM peer_review');
      expect(row).toMatchObject({ review_date: '2026-03-10T00:00:00.000Z', scope: null, notes: null, report_url: null });
      expect(row!.created_at).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    });

    it('a new inspection stores an empty checklist as [] and no closing day', async () => {
      await ops().createInspection({ auditId: ENGAGEMENT, inspectionDate: day('2026-04-20'), inspectorName: 'Reviewer' });
      expect(await rawSelect('SELECT review_areas_json, status, closed_at FROM qc_inspection')).toEqual([
        { review_areas_json: '[]', status: 'Open', closed_at: null },
      ]);
    });

    it('a checklist is stored as compact JSON in the given order, without keys the rules do not name', async () => {
      const areas = [
        { key: 'independence', result: 'Satisfactory', note: null },
        { key: 'documentation', result: 'Concern', note: 'Sampling rationale missing from the lead sheet.', label: 'x' },
      ] as ReviewArea[];
      await ops().createInspection({ auditId: ENGAGEMENT, inspectionDate: day('2026-04-20'), inspectorName: 'Reviewer', reviewAreas: areas });
      const [row] = await rawSelect<{ review_areas_json: string }>('SELECT review_areas_json FROM qc_inspection');
      expect(row!.review_areas_json).toBe(
        '[{"key":"independence","result":"Satisfactory","note":null},' +
          '{"key":"documentation","result":"Concern","note":"Sampling rationale missing from the lead sheet."}]',
      );
    });

    it('signing stores the signing day at UTC midnight and the register as compact JSON in its fixed shape', async () => {
      await rawExecute(
        `INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order) VALUES
         ('qo_b', 'tnt_local', 'Resources', NULL, 'Staff have current CPE', 1),
         ('qo_a', 'tnt_local', 'RiskAssessmentProcess', 'RAP-1', 'Objectives are set', 0)`,
      );
      await rawExecute(
        "INSERT INTO quality_risk (id, objective_id, description, likelihood, impact) VALUES ('qr_a', 'qo_a', 'Stale objectives', 'High', 'Low')",
      );
      await rawExecute(
        `INSERT INTO quality_response (id, risk_id, description, owner_user_id) VALUES
         ('qx_a', 'qr_a', 'Annual review', 'stf_1'), ('qx_b', 'qr_a', 'Checklist', NULL)`,
      );
      const { id } = await ops().createQualityEvaluation({ periodLabel: 'FY2026' });
      at('2027-01-15T12:00:00.000Z');
      const signed = await ops().signQualityEvaluation(id, signature);
      const snapshotJson =
        '{"objectives":[' +
        '{"id":"qo_a","tenantId":"tnt_local","component":"RiskAssessmentProcess","code":"RAP-1","text":"Objectives are set","sortOrder":0},' +
        '{"id":"qo_b","tenantId":"tnt_local","component":"Resources","code":null,"text":"Staff have current CPE","sortOrder":1}],' +
        '"risks":[{"id":"qr_a","objectiveId":"qo_a","description":"Stale objectives","likelihood":"High","impact":"Low"}],' +
        '"responses":[{"id":"qx_a","riskId":"qr_a","description":"Annual review","ownerUserId":"stf_1"},' +
        '{"id":"qx_b","riskId":"qr_a","description":"Checklist"}]}';
      const [row] = await rawSelect('SELECT signed_at, register_snapshot_json FROM quality_evaluation WHERE id = $1', [id]);
      expect(row).toEqual({ signed_at: '2027-01-15T00:00:00.000Z', register_snapshot_json: snapshotJson });
      expect(signed.registerSnapshot).toEqual(JSON.parse(snapshotJson));
    });

    it('freezes empty lists, not missing ones, for a register of one objective', async () => {
      await rawExecute(
        "INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order) VALUES ('qo_only', 'tnt_local', 'Resources', NULL, 'Only', 0)",
      );
      const { id } = await ops().createQualityEvaluation({ periodLabel: 'FY2026' });
      const signed = await ops().signQualityEvaluation(id, signature);
      expect(signed.registerSnapshot).toEqual({
        objectives: [{ id: 'qo_only', tenantId: 'tnt_local', component: 'Resources', code: null, text: 'Only', sortOrder: 0 }],
        risks: [],
        responses: [],
      });
    });

    it('a deficiency stores left-out texts as NULL and equal stamps', async () => {
      const evaluation = await ops().createQualityEvaluation({ periodLabel: 'FY2026' });
      await ops().createQualityDeficiency({
        evaluationId: evaluation.id,
        component: 'MonitoringRemediation',
        severity: 'SevereDeficiency',
        description: 'Inspections were not performed in FY2026.',
        rootCause: null,
      });
      const [row] = await rawSelect('SELECT root_cause, remediation, remediated_at, created_at, updated_at FROM quality_deficiency');
      expect(row).toMatchObject({ root_cause: null, remediation: null, remediated_at: null });
      expect(row!.created_at).toBe(row!.updated_at);
    });
  });

  describe('a signing between the check and the write', () => {
    /** Database operations whose first write of `statement` is preceded by `meanwhile`. */
    function racing(statement: RegExp, meanwhile: () => Promise<void>) {
      let raced = false;
      const bridge: SqlBridge = {
        load: (db) => hostSql.load(db),
        select: (db, query, values) => hostSql.select(db, query, values),
        transaction: (db, statements) => hostSql.transaction(db, statements),
        async execute(db, query, values) {
          if (!raced && statement.test(query)) {
            raced = true;
            await meanwhile();
          }
          return hostSql.execute(db, query, values);
        },
      };
      return { ops: monitoringOperations(new Database(bridge)), raced: () => raced };
    }

    it('keeps a deficiency out of an evaluation signed after the draft was checked', async () => {
      const { id } = await ops().createQualityEvaluation({ periodLabel: 'FY2026' });
      // The draft check has passed; another window signs before the INSERT reaches the database.
      const race = racing(/^\s*INSERT INTO quality_deficiency/, async () => {
        await ops().signQualityEvaluation(id, signature);
      });
      const adding = race.ops.createQualityDeficiency({
        evaluationId: id,
        component: 'Resources',
        severity: 'Deficiency',
        description: 'Added after signing',
      });
      await expect(adding).rejects.toThrow(NO_DEFICIENCIES_ADDED_WHEN_SIGNED);
      expect(race.raced()).toBe(true);
      expect(await rawSelect('SELECT id FROM quality_deficiency WHERE evaluation_id = $1', [id])).toEqual([]);
      expect((await ops().listQualityEvaluations()).find((e) => e.id === id)).toMatchObject({ status: 'Signed' });
    });
  });

  describe('reading stored rows', () => {
    const peerReview = (id: string, overrides: Record<string, unknown> = {}) =>
      insertRow('peer_review', {
        id,
        tenant_id: 'tnt_local',
        reviewing_org: 'ALGA Peer Review Program',
        review_date: stored('2025-06-01'),
        rating: 'Pass',
        created_at: OLD_STAMP,
        updated_at: OLD_STAMP,
        ...overrides,
      });
    const inspection = (id: string, overrides: Record<string, unknown> = {}) =>
      insertRow('qc_inspection', {
        id,
        tenant_id: 'tnt_local',
        audit_id: ENGAGEMENT,
        inspection_date: stored('2026-04-20'),
        inspector_name: 'Inspector',
        created_at: OLD_STAMP,
        updated_at: OLD_STAMP,
        ...overrides,
      });

    it.each([
      ['rating', { rating: 'Excellent' }],
      ['reviewingOrg', { reviewing_org: '' }],
      ['reviewDate', { review_date: 'soon' }],
      ['tenantId', { tenant_id: '' }],
    ])('fails the whole peer-review list when one stored row breaks the %s rule', async (field, overrides) => {
      await peerReview('pr_good');
      await peerReview('pr_bad', overrides);
      const failure = ops().listPeerReviews();
      await expect(failure).rejects.toBeInstanceOf(ValidationError);
      await expect(failure).rejects.toThrow(field);
    });

    it.each([
      ['NULL', null, 0],
      ['empty', '', 0],
      ['unreadable', '{', 1],
      ['truncated', '[{"key":"planning"', 1],
    ])('reads a checklist that is %s as an empty list', async (_, json, warningCount) => {
      const warnings = captureWarnings();
      await inspection('insp_old', { review_areas_json: json });
      const [read] = await ops().listInspections();
      expect(read!.reviewAreas).toEqual([]);
      expect(warnings).toHaveLength(warningCount);
      if (warningCount) {
        expect(warnings[0]).toBe('corrupt JSON in qc_inspection insp_old review_areas_json; showing a safe default for that row');
      }
      const [row] = await rawSelect("SELECT review_areas_json FROM qc_inspection WHERE id = 'insp_old'");
      expect(row!.review_areas_json).toBe(json);
    });

    it.each([
      ['status', { status: 'Pending' }],
      ['inspectorName', { inspector_name: '' }],
      ['closedAt', { closed_at: 'yesterday' }],
      ['reviewAreas', { review_areas_json: '{"key":"planning"}' }],
      ['reviewAreas.0.key', { review_areas_json: '[{"key":"bogus","result":"Satisfactory","note":null}]' }],
      ['reviewAreas.0.note', { review_areas_json: JSON.stringify([{ key: 'review', result: 'Concern', note: 'z'.repeat(10_001) }]) }],
    ])('fails the whole inspection list when one stored row breaks the %s rule', async (field, overrides) => {
      await inspection('insp_good');
      await inspection('insp_bad', overrides);
      const failure = ops().listInspections();
      await expect(failure).rejects.toBeInstanceOf(ValidationError);
      await expect(failure).rejects.toThrow(field);
    });

    it.each([
      ['NULL', null, null, 0],
      ['empty', '', null, 0],
      ['unreadable', '{"objectives":[', null, 1],
      ['readable but oddly shaped', '{"objectives":7}', { objectives: 7 }, 0],
    ])('reads a register snapshot that is %s without failing', async (_, json, expected, warningCount) => {
      const warnings = captureWarnings();
      const { id } = await ops().createQualityEvaluation({ periodLabel: 'FY2019' });
      await rawExecute("UPDATE quality_evaluation SET status = 'Signed', register_snapshot_json = $1 WHERE id = $2", [json, id]);
      const [evaluation] = await ops().listQualityEvaluations();
      expect(evaluation!.registerSnapshot).toEqual(expected);
      expect(warnings).toEqual(
        warningCount ? [`corrupt JSON in evaluation ${id} register_snapshot_json; showing a safe default for that row`] : [],
      );
    });
  });
});

describe('monitoring preview over its store', () => {
  const signer: EvaluationSignature = { conclusion: 'Achieves', conclusionBasis: 'Basis', signedByName: 'Dana', signedByTitle: 'CAE' };

  it('freezes the register held in the store: list order, empty lists kept, no key for an undefined owner', async () => {
    const store = createSampleStore();
    const ops = monitoringPreview(store);
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    store.objectives.push({ id: 'qo_b', tenantId: 'tnt_local', component: 'Resources', code: 'B-1', text: 'Second', sortOrder: 2 });
    store.objectives.push({ id: 'qo_a', tenantId: 'tnt_local', component: 'Resources', code: null, text: 'First', sortOrder: 2 });
    store.objectives.push({ id: 'qo_0', tenantId: 'tnt_local', component: 'Resources', code: 'Z-9', text: 'Zeroth', sortOrder: 1 });
    expect((await ops.signQualityEvaluation(id, signer)).registerSnapshot).toEqual({
      objectives: [
        { id: 'qo_0', tenantId: 'tnt_local', component: 'Resources', code: 'Z-9', text: 'Zeroth', sortOrder: 1 },
        { id: 'qo_a', tenantId: 'tnt_local', component: 'Resources', code: null, text: 'First', sortOrder: 2 },
        { id: 'qo_b', tenantId: 'tnt_local', component: 'Resources', code: 'B-1', text: 'Second', sortOrder: 2 },
      ],
      risks: [],
      responses: [],
    });

    const second = await ops.createQualityEvaluation({ periodLabel: 'FY2027' });
    store.risks.push({ id: 'qr_1', objectiveId: 'qo_a', description: 'R', likelihood: 'Low', impact: 'High' });
    store.responses.push({ id: 'qx_1', riskId: 'qr_1', description: 'X', ownerUserId: undefined });
    const { registerSnapshot } = await ops.signQualityEvaluation(second.id, signer);
    expect(registerSnapshot!.responses).toEqual([{ id: 'qx_1', riskId: 'qr_1', description: 'X' }]);
    expect(registerSnapshot!.responses[0]).not.toHaveProperty('ownerUserId');
  });

  it.each([
    ['an objective rewritten in place', (s: ReturnType<typeof createSampleStore>) => void (s.objectives[0]!.text = 'Rewritten')],
    ['a risk re-rated in place', (s: ReturnType<typeof createSampleStore>) => void (s.risks[0]!.impact = 'Low')],
    ['a response given an owner in place', (s: ReturnType<typeof createSampleStore>) => void (s.responses[0]!.ownerUserId = 'stf_2')],
    [
      'the lists emptied',
      (s: ReturnType<typeof createSampleStore>) => {
        s.objectives.length = 0;
        s.risks.length = 0;
        s.responses.length = 0;
      },
    ],
  ])('shares nothing with the live lists: %s leaves the snapshot as signed', async (_, change) => {
    const store = createSampleStore();
    store.objectives.push({ id: 'qo_1', tenantId: 'tnt_local', component: 'Resources', code: null, text: 'Kept', sortOrder: 0 });
    store.risks.push({ id: 'qr_1', objectiveId: 'qo_1', description: 'Risk', likelihood: 'High', impact: 'High' });
    store.responses.push({ id: 'qx_1', riskId: 'qr_1', description: 'Response' });
    const ops = monitoringPreview(store);
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    const signed = await ops.signQualityEvaluation(id, signer);
    change(store);
    expect((await ops.listQualityEvaluations())[0]!.registerSnapshot).toEqual(signed.registerSnapshot);
    expect(signed.registerSnapshot!.objectives[0]!.text).toBe('Kept');
  });

  it('creates an inspection of a sample engagement, and refuses one of an engagement that is not in the store', async () => {
    const store = createSampleStore();
    const ops = monitoringPreview(store);
    const [engagement] = store.engagements;
    const input = { auditId: engagement!.id, inspectionDate: day('2026-06-01'), inspectorName: 'Ina' };
    const created = await ops.createInspection(input);
    expect(store.inspections.map((i) => i.id)).toContain(created.id);
    store.engagements.splice(0, 1);
    await expect(ops.createInspection(input)).rejects.toThrow('FOREIGN KEY constraint failed');
  });
});
