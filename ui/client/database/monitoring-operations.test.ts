// Monitoring records against the real bridge: peer reviews, QC inspections,
// and the annual evaluation with its deficiencies and lock rules.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import { parseDayText } from '../conventions/dates';
import { ValidationError } from '../conventions/validation';
import { qcReviewAreas, type EvaluationSignature, type ReviewArea } from '../records/monitoring';
import { Database } from './database';
import { monitoringOperations } from './monitoring-operations';
import { hostCommands } from '../host-commands';

const host = useDevhost({ load: true });
const DB = 'sqlite:tarnwick.db';
const ENGAGEMENT = 'eng_inspected';

const rawSelect = <Row = Record<string, unknown>>(query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.select, { db: DB, query, values }) as Promise<Row[]>;
const rawExecute = (query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.execute, { db: DB, query, values });

beforeAll(async () => {
  await rawExecute(
    `INSERT INTO engagement (id, tenant_id, title, entity, category, status, year)
     VALUES ($1, 'tnt_local', 'Payroll audit', NULL, 'PerformanceAudit', 'Closed', 2026)`,
    [ENGAGEMENT],
  );
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const ops = monitoringOperations(new Database());

const day = (text: string): Date => parseDayText(text)!;
const stored = (text: string): string => `${text}T00:00:00.000Z`;
const OLD_STAMP = '2000-01-01T00:00:00.000Z';

/** Pins the clock (Date only) to midday UTC of a day, so "today" is that day in any nearby time zone. */
function onDay(text: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(`${text}T12:00:00.000Z`));
}

function captureWarnings(): string[] {
  const warnings: string[] = [];
  vi.spyOn(console, 'warn').mockImplementation((...args: unknown[]) => {
    warnings.push(args.map(String).join(' '));
  });
  return warnings;
}

async function rowCount(table: string, where = '1 = 1', values: unknown[] = []): Promise<number> {
  const [row] = await rawSelect<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table} WHERE ${where}`, values);
  return row!.n;
}

// ---------------------------------------------------------------------------

describe('peer reviews', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM peer_review');
  });

  const insertRaw = (id: string, overrides: Record<string, unknown> = {}) => {
    const row = {
      id,
      tenant_id: 'tnt_local',
      reviewing_org: 'ALGA Peer Review Program',
      review_date: stored('2025-06-01'),
      rating: 'Pass',
      created_at: OLD_STAMP,
      updated_at: OLD_STAMP,
      ...overrides,
    };
    return rawExecute(
      `INSERT INTO peer_review (${Object.keys(row).join(', ')}) VALUES (${Object.keys(row)
        .map((_, i) => `$${i + 1}`)
        .join(', ')})`,
      Object.values(row),
    );
  };

  it('creates a review with left-out texts stored as NULL and reads it back', async () => {
    const review = await ops.createPeerReview({
      reviewingOrg: 'ALGA Peer Review Program',
      reviewDate: day('2026-03-10'),
      rating: 'PassWithDeficiencies',
    });
    expect(review.id).toMatch(/^pr_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(review).toMatchObject({
      tenantId: 'tnt_local',
      reviewingOrg: 'ALGA Peer Review Program',
      reviewDate: day('2026-03-10'),
      rating: 'PassWithDeficiencies',
      scope: null,
      notes: null,
      reportUrl: null,
    });
    expect(review.createdAt).toEqual(review.updatedAt);
    const [row] = await rawSelect('SELECT * FROM peer_review');
    expect(row).toMatchObject({
      review_date: '2026-03-10T00:00:00.000Z',
      scope: null,
      notes: null,
      report_url: null,
    });
    expect(row!.created_at).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  it('keeps given texts exactly, an empty one included', async () => {
    const review = await ops.createPeerReview({
      reviewingOrg: '  Öffentliche “Prüfer” — Team ',
      reviewDate: day('2026-03-10'),
      rating: 'Fail',
      scope: '',
      notes: 'Line one\nLine two',
      reportUrl: 'https://example.org/report?id=1&x=2',
    });
    expect(review).toMatchObject({
      reviewingOrg: '  Öffentliche “Prüfer” — Team ',
      scope: '',
      notes: 'Line one\nLine two',
      reportUrl: 'https://example.org/report?id=1&x=2',
    });
  });

  it('lists the latest review date first, whatever the order of recording', async () => {
    for (const date of ['2020-05-01', '2026-02-28', '2023-11-15']) {
      await ops.createPeerReview({ reviewingOrg: date, reviewDate: day(date), rating: 'Pass' });
    }
    expect((await ops.listPeerReviews()).map((r) => r.reviewingOrg)).toEqual(['2026-02-28', '2023-11-15', '2020-05-01']);
  });

  it('updates only the fields in the patch, clears with null, and stamps updated_at', async () => {
    await insertRaw('pr_edit', { scope: 'Whole system', notes: 'Kept', report_url: 'https://x.test' });
    const updated = await ops.updatePeerReview('pr_edit', { scope: null, rating: 'Fail', reviewDate: day('2026-01-31') });
    expect(updated).toMatchObject({
      reviewingOrg: 'ALGA Peer Review Program',
      rating: 'Fail',
      reviewDate: day('2026-01-31'),
      scope: null,
      notes: 'Kept',
      reportUrl: 'https://x.test',
      createdAt: new Date(OLD_STAMP),
    });
    const [row] = await rawSelect<{ updated_at: string; review_date: string }>(
      "SELECT updated_at, review_date FROM peer_review WHERE id = 'pr_edit'",
    );
    expect(row!.review_date).toBe('2026-01-31T00:00:00.000Z');
    expect(row!.updated_at).not.toBe(OLD_STAMP);
    expect(updated.updatedAt).toEqual(new Date(row!.updated_at));
  });

  it('writes nothing for an empty patch and returns the stored record', async () => {
    await insertRaw('pr_same');
    const same = await ops.updatePeerReview('pr_same', { scope: undefined });
    expect(same.updatedAt).toEqual(new Date(OLD_STAMP));
  });

  it.each([
    ['a patch', { rating: 'Pass' as const }],
    ['an empty patch', {}],
  ])('fails on the read-back of a missing id with %s', async (_, patch) => {
    await expect(ops.updatePeerReview('pr_missing', patch)).rejects.toThrow('peer review pr_missing not found');
  });

  it('deletes a review, and a missing id without complaint', async () => {
    await insertRaw('pr_gone');
    await ops.deletePeerReview('pr_gone');
    await ops.deletePeerReview('pr_gone');
    expect(await rowCount('peer_review')).toBe(0);
  });

  describe('a value that would make the list unreadable is refused before writing', () => {
    const valid = { reviewingOrg: 'ALGA', reviewDate: day('2026-03-10'), rating: 'Pass' as const };
    it.each([
      ['reviewingOrg', { ...valid, reviewingOrg: '' }],
      ['rating', { ...valid, rating: 'Excellent' as never }],
      ['reviewDate', { ...valid, reviewDate: new Date('not a date') }],
    ])('on create: %s', async (field, input) => {
      const failure = ops.createPeerReview(input);
      await expect(failure).rejects.toBeInstanceOf(ValidationError);
      await expect(failure).rejects.toThrow(field);
      expect(await rowCount('peer_review')).toBe(0);
    });

    it.each([
      ['reviewingOrg', { reviewingOrg: '' }],
      ['reviewingOrg', { reviewingOrg: null as never }],
      ['rating', { rating: 'Excellent' as never }],
    ])('on update: %s', async (field, patch) => {
      await insertRaw('pr_kept');
      await expect(ops.updatePeerReview('pr_kept', patch)).rejects.toThrow(field);
      const [row] = await rawSelect("SELECT reviewing_org, rating, updated_at FROM peer_review WHERE id = 'pr_kept'");
      expect(row).toEqual({ reviewing_org: 'ALGA Peer Review Program', rating: 'Pass', updated_at: OLD_STAMP });
    });
  });

  it.each([
    ['rating', { rating: 'Excellent' }],
    ['reviewingOrg', { reviewing_org: '' }],
    ['reviewDate', { review_date: 'soon' }],
    ['tenantId', { tenant_id: '' }],
  ])('fails the whole list when one stored row breaks the %s rule', async (field, overrides) => {
    await insertRaw('pr_good');
    await insertRaw('pr_bad', overrides);
    const failure = ops.listPeerReviews();
    await expect(failure).rejects.toBeInstanceOf(ValidationError);
    await expect(failure).rejects.toThrow(field);
  });
});

// ---------------------------------------------------------------------------

describe('QC inspections', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM qc_inspection');
  });

  const base = { auditId: ENGAGEMENT, inspectionDate: day('2026-04-20'), inspectorName: 'External reviewer — ALGA' };
  const fullChecklist = (overrides: Partial<Record<string, Partial<ReviewArea>>> = {}): ReviewArea[] =>
    qcReviewAreas.map((area) => ({ key: area.key, result: 'Satisfactory', note: null, ...overrides[area.key] }));

  const insertRaw = (id: string, overrides: Record<string, unknown> = {}) => {
    const row = {
      id,
      tenant_id: 'tnt_local',
      audit_id: ENGAGEMENT,
      inspection_date: stored('2026-04-20'),
      inspector_name: 'Inspector',
      created_at: OLD_STAMP,
      updated_at: OLD_STAMP,
      ...overrides,
    };
    return rawExecute(
      `INSERT INTO qc_inspection (${Object.keys(row).join(', ')}) VALUES (${Object.keys(row)
        .map((_, i) => `$${i + 1}`)
        .join(', ')})`,
      Object.values(row),
    );
  };

  it('creates an open inspection with an empty checklist when none is given', async () => {
    const inspection = await ops.createInspection(base);
    expect(inspection.id).toMatch(/^insp_[0-9a-f-]{36}$/);
    expect(inspection).toMatchObject({
      tenantId: 'tnt_local',
      auditId: ENGAGEMENT,
      inspectionDate: day('2026-04-20'),
      inspectorName: 'External reviewer — ALGA',
      scope: null,
      findings: null,
      correctiveActions: null,
      reviewAreas: [],
      status: 'Open',
      closedAt: null,
    });
    const [row] = await rawSelect('SELECT review_areas_json, status, closed_at FROM qc_inspection');
    expect(row).toEqual({ review_areas_json: '[]', status: 'Open', closed_at: null });
  });

  it('stores the checklist as compact JSON in the given order, dropping keys the rules do not name', async () => {
    const areas = [
      { key: 'independence', result: 'Satisfactory', note: null },
      { key: 'documentation', result: 'Concern', note: 'Sampling rationale missing from the lead sheet.', label: 'x' },
    ] as ReviewArea[];
    const inspection = await ops.createInspection({ ...base, reviewAreas: areas });
    expect(inspection.reviewAreas).toEqual([
      { key: 'independence', result: 'Satisfactory', note: null },
      { key: 'documentation', result: 'Concern', note: 'Sampling rationale missing from the lead sheet.' },
    ]);
    const [row] = await rawSelect<{ review_areas_json: string }>('SELECT review_areas_json FROM qc_inspection');
    expect(row!.review_areas_json).toBe(
      '[{"key":"independence","result":"Satisfactory","note":null},' +
        '{"key":"documentation","result":"Concern","note":"Sampling rationale missing from the lead sheet."}]',
    );
  });

  it('lists the latest inspection date first', async () => {
    for (const date of ['2025-01-10', '2026-06-01', '2025-09-30']) {
      await ops.createInspection({ ...base, inspectorName: date, inspectionDate: day(date) });
    }
    expect((await ops.listInspections()).map((i) => i.inspectorName)).toEqual(['2026-06-01', '2025-09-30', '2025-01-10']);
  });

  it('refuses an inspection of an engagement that does not exist', async () => {
    await expect(ops.createInspection({ ...base, auditId: 'eng_missing' })).rejects.toThrow('FOREIGN KEY');
    expect(await rowCount('qc_inspection')).toBe(0);
  });

  it('updates the patched fields and the whole checklist, never the engagement', async () => {
    const created = await ops.createInspection({ ...base, scope: 'Workpapers', reviewAreas: fullChecklist() });
    await rawExecute('UPDATE qc_inspection SET updated_at = $1 WHERE id = $2', [OLD_STAMP, created.id]);
    const areas = fullChecklist({ eqcr: { result: 'NotApplicable' } }).slice(6);
    const updated = await ops.updateInspection(created.id, {
      scope: null,
      findings: 'Two gaps',
      reviewAreas: areas,
      auditId: 'eng_other',
    } as never);
    expect(updated).toMatchObject({
      auditId: ENGAGEMENT,
      scope: null,
      findings: 'Two gaps',
      inspectorName: base.inspectorName,
      reviewAreas: areas,
      status: 'Open',
    });
    expect(updated.updatedAt).not.toEqual(new Date(OLD_STAMP));
  });

  it.each([
    ['a patch', { inspectorName: 'Someone' }],
    ['an empty patch', {}],
  ])('fails on the read-back of a missing id with %s', async (_, patch) => {
    await expect(ops.updateInspection('insp_missing', patch)).rejects.toThrow('inspection insp_missing not found');
  });

  it('moves closedAt with the status: each close stamps its day, reopening clears, other edits leave it', async () => {
    const { id } = await ops.createInspection(base);
    onDay('2026-05-02');
    expect((await ops.updateInspection(id, { status: 'Closed' })).closedAt).toEqual(day('2026-05-02'));
    onDay('2026-05-04');
    expect((await ops.updateInspection(id, { findings: 'Late note' })).closedAt).toEqual(day('2026-05-02'));
    onDay('2026-05-05');
    const again = await ops.updateInspection(id, { status: 'Closed' });
    expect(again).toMatchObject({ status: 'Closed', closedAt: day('2026-05-05') });
    const reopened = await ops.updateInspection(id, { status: 'Open' });
    expect(reopened).toMatchObject({ status: 'Open', closedAt: null });
    const [row] = await rawSelect('SELECT status, closed_at FROM qc_inspection WHERE id = $1', [id]);
    expect(row).toEqual({ status: 'Open', closed_at: null });
  });

  describe('review-area notes', () => {
    // One character outside the basic plane counts once, as the user sees it.
    it.each([
      { length: '10,000 plain characters', note: 'x'.repeat(10_000), accepted: true },
      { length: '10,001 plain characters', note: 'x'.repeat(10_001), accepted: false },
      { length: '10,000 characters beyond the basic plane', note: '📋'.repeat(10_000), accepted: true },
    ])('a note of $length on create: accepted $accepted', async ({ note, accepted }) => {
      const input = { ...base, reviewAreas: fullChecklist({ evidence: { result: 'Concern', note } }) };
      if (accepted) {
        const created = await ops.createInspection(input);
        expect(created.reviewAreas[5]!.note).toBe(note);
        expect((await ops.listInspections())[0]!.reviewAreas[5]!.note).toBe(note);
      } else {
        await expect(ops.createInspection(input)).rejects.toThrow(/reviewAreas\.5\.note/);
        expect(await rowCount('qc_inspection')).toBe(0);
      }
    });

    it('a note over the limit on update changes nothing', async () => {
      const created = await ops.createInspection({ ...base, reviewAreas: fullChecklist() });
      const before = await rawSelect('SELECT * FROM qc_inspection');
      const tooLong = fullChecklist({ review: { result: 'Concern', note: 'y'.repeat(10_001) } });
      await expect(
        ops.updateInspection(created.id, { status: 'Closed', inspectorName: 'Changed', reviewAreas: tooLong }),
      ).rejects.toBeInstanceOf(ValidationError);
      expect(await rawSelect('SELECT * FROM qc_inspection')).toEqual(before);
    });
  });

  it.each([
    ['a key outside the checklist', [{ key: 'ethics', result: 'Satisfactory', note: null }], 'reviewAreas.0.key'],
    ['an empty key', [{ key: '', result: 'Satisfactory', note: null }], 'reviewAreas.0.key'],
    ['an unknown result', [{ key: 'planning', result: 'Fine', note: null }], 'reviewAreas.0.result'],
    ['a missing note', [{ key: 'planning', result: 'Concern' }], 'reviewAreas.0.note'],
    ['a list that is not a list', { key: 'planning' }, 'reviewAreas'],
  ])('refuses %s before writing', async (_, reviewAreas, field) => {
    await expect(ops.createInspection({ ...base, reviewAreas: reviewAreas as never })).rejects.toThrow(field);
    expect(await rowCount('qc_inspection')).toBe(0);
  });

  it.each([
    ['inspectorName', { inspectorName: '' }],
    ['status', { status: 'Pending' as never }],
    ['inspectionDate', { inspectionDate: new Date(Number.NaN) }],
  ])('refuses a patch whose %s would make the list unreadable', async (field, patch) => {
    const { id } = await ops.createInspection(base);
    const before = await rawSelect('SELECT * FROM qc_inspection');
    await expect(ops.updateInspection(id, patch)).rejects.toThrow(field);
    expect(await rawSelect('SELECT * FROM qc_inspection')).toEqual(before);
  });

  it.each([
    ['NULL', null, 0],
    ['empty', '', 0],
    ['unreadable', '{', 1],
    ['truncated', '[{"key":"planning"', 1],
  ])('reads a checklist that is %s as an empty list', async (_, json, warningCount) => {
    const warnings = captureWarnings();
    await insertRaw('insp_old', { review_areas_json: json });
    const [inspection] = await ops.listInspections();
    expect(inspection!.reviewAreas).toEqual([]);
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
  ])('fails the whole list when one stored row breaks the %s rule', async (field, overrides) => {
    await insertRaw('insp_good');
    await insertRaw('insp_bad', overrides);
    const failure = ops.listInspections();
    await expect(failure).rejects.toBeInstanceOf(ValidationError);
    await expect(failure).rejects.toThrow(field);
  });

  it('deletes an inspection, and a missing id without complaint', async () => {
    const { id } = await ops.createInspection(base);
    await ops.deleteInspection(id);
    await ops.deleteInspection(id);
    expect(await rowCount('qc_inspection')).toBe(0);
  });
});

// ---------------------------------------------------------------------------

const signature: EvaluationSignature = {
  conclusion: 'AchievesExceptFor',
  conclusionBasis: '  Two deficiencies in monitoring; remediation under way.  ',
  signedByName: 'Pat Lee',
  signedByTitle: '',
};

/** A small register: two objectives (one coded), one risk, one owned and one unowned response. */
async function seedRegister(): Promise<void> {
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
}

const SEEDED_SNAPSHOT =
  '{"objectives":[' +
  '{"id":"qo_a","tenantId":"tnt_local","component":"RiskAssessmentProcess","code":"RAP-1","text":"Objectives are set","sortOrder":0},' +
  '{"id":"qo_b","tenantId":"tnt_local","component":"Resources","code":null,"text":"Staff have current CPE","sortOrder":1}],' +
  '"risks":[{"id":"qr_a","objectiveId":"qo_a","description":"Stale objectives","likelihood":"High","impact":"Low"}],' +
  '"responses":[{"id":"qx_a","riskId":"qr_a","description":"Annual review","ownerUserId":"stf_1"},' +
  '{"id":"qx_b","riskId":"qr_a","description":"Checklist"}]}';

const evaluationRow = (id: string) =>
  rawSelect<Record<string, unknown>>('SELECT * FROM quality_evaluation WHERE id = $1', [id]).then((rows) => rows[0]);

describe('quality evaluations', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM quality_evaluation');
    await rawExecute('DELETE FROM quality_objective');
  });

  it('creates a draft and returns it as built from the input', async () => {
    const evaluation = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    expect(evaluation).toEqual({
      id: expect.stringMatching(/^qev_[0-9a-f-]{36}$/),
      tenantId: 'tnt_local',
      periodLabel: 'FY2026',
      status: 'Draft',
      conclusion: null,
      conclusionBasis: null,
      signedByName: null,
      signedByTitle: null,
      signedAt: null,
      registerSnapshot: null,
    });
    expect(await ops.listQualityEvaluations()).toEqual([evaluation]);
    const row = await evaluationRow(evaluation.id);
    expect(row!.created_at).toBe(row!.updated_at);
    expect(row!.register_snapshot_json).toBeNull();
  });

  it('does not refuse a second evaluation with the same label', async () => {
    await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    expect(await rowCount('quality_evaluation', "period_label = 'FY2026'")).toBe(2);
  });

  it('lists the newest created first', async () => {
    for (const [label, createdAt] of [
      ['FY2024', '2025-01-05T09:00:00.000Z'],
      ['FY2026', '2027-01-05T09:00:00.000Z'],
      ['FY2025', '2026-01-05T09:00:00.000Z'],
    ] as const) {
      const { id } = await ops.createQualityEvaluation({ periodLabel: label });
      await rawExecute('UPDATE quality_evaluation SET created_at = $1 WHERE id = $2', [createdAt, id]);
    }
    expect((await ops.listQualityEvaluations()).map((e) => e.periodLabel)).toEqual(['FY2026', 'FY2025', 'FY2024']);
  });

  it('signs a draft: texts unchanged, today as the signing day, and the register frozen in its fixed shape', async () => {
    await seedRegister();
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    onDay('2027-01-15');
    const signed = await ops.signQualityEvaluation(id, signature);
    expect(signed).toMatchObject({
      status: 'Signed',
      conclusion: 'AchievesExceptFor',
      conclusionBasis: signature.conclusionBasis,
      signedByName: 'Pat Lee',
      signedByTitle: '',
      signedAt: day('2027-01-15'),
    });
    const row = await evaluationRow(id);
    expect(row!.signed_at).toBe('2027-01-15T00:00:00.000Z');
    expect(row!.register_snapshot_json).toBe(SEEDED_SNAPSHOT);
    expect(signed.registerSnapshot).toEqual(JSON.parse(SEEDED_SNAPSHOT));
    expect(signed.registerSnapshot!.responses[1]).not.toHaveProperty('ownerUserId');
  });

  it('freezes empty lists, not missing ones, for a register of one objective', async () => {
    await rawExecute(
      "INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order) VALUES ('qo_only', 'tnt_local', 'Resources', NULL, 'Only', 0)",
    );
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    const signed = await ops.signQualityEvaluation(id, signature);
    expect(signed.registerSnapshot).toEqual({
      objectives: [{ id: 'qo_only', tenantId: 'tnt_local', component: 'Resources', code: null, text: 'Only', sortOrder: 0 }],
      risks: [],
      responses: [],
    });
  });

  it('keeps the frozen register when the live register changes afterwards', async () => {
    await seedRegister();
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    await ops.signQualityEvaluation(id, signature);
    await rawExecute("DELETE FROM quality_objective WHERE id = 'qo_a'");
    await rawExecute("UPDATE quality_objective SET text = 'Rewritten' WHERE id = 'qo_b'");
    expect((await evaluationRow(id))!.register_snapshot_json).toBe(SEEDED_SNAPSHOT);
    const [listed] = await ops.listQualityEvaluations();
    expect(listed!.registerSnapshot!.objectives.map((o) => o.text)).toEqual(['Objectives are set', 'Staff have current CPE']);
  });

  it.each([
    ['a basis of three spaces', { conclusionBasis: '   ' }, 'a written basis for the conclusion is required'],
    ['both blank (the basis is reported)', { conclusionBasis: '', signedByName: '' }, 'a written basis for the conclusion is required'],
    ['a blank signer name', { signedByName: ' \t\n' }, 'the signer name is required'],
  ])('refuses to sign with %s and changes nothing', async (_, overrides, message) => {
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    const before = await evaluationRow(id);
    await expect(ops.signQualityEvaluation(id, { ...signature, ...overrides })).rejects.toThrow(message);
    expect(await evaluationRow(id)).toEqual(before);
  });

  it('lets exactly one of two signings started together win', async () => {
    await seedRegister();
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    const results = await Promise.allSettled([
      ops.signQualityEvaluation(id, { ...signature, signedByName: 'First' }),
      ops.signQualityEvaluation(id, { ...signature, signedByName: 'Second' }),
    ]);
    const won = results.filter((r) => r.status === 'fulfilled');
    const lost = results.filter((r): r is PromiseRejectedResult => r.status === 'rejected');
    expect(won).toHaveLength(1);
    expect(lost).toHaveLength(1);
    expect((lost[0]!.reason as Error).message).toBe('evaluation is already signed (or was not found)');
    const winner = (won[0] as PromiseFulfilledResult<{ signedByName: string }>).value.signedByName;
    expect((await evaluationRow(id))!.signed_by_name).toBe(winner);
  });

  it('refuses to sign again and leaves the first signature as it was', async () => {
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
    await ops.signQualityEvaluation(id, signature);
    const before = await evaluationRow(id);
    await seedRegister();
    await expect(ops.signQualityEvaluation(id, { ...signature, conclusion: 'Achieves' })).rejects.toThrow(
      'evaluation is already signed (or was not found)',
    );
    expect(await evaluationRow(id)).toEqual(before);
  });

  it('refuses to sign an evaluation that does not exist', async () => {
    await expect(ops.signQualityEvaluation('qev_missing', signature)).rejects.toThrow(
      'evaluation is already signed (or was not found)',
    );
  });

  it.each([
    ['NULL', null, null, 0],
    ['empty', '', null, 0],
    ['unreadable', '{"objectives":[', null, 1],
    ['readable but oddly shaped', '{"objectives":7}', { objectives: 7 }, 0],
  ])('reads a snapshot that is %s without failing', async (_, json, expected, warningCount) => {
    const warnings = captureWarnings();
    const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2019' });
    await rawExecute("UPDATE quality_evaluation SET status = 'Signed', register_snapshot_json = $1 WHERE id = $2", [json, id]);
    const [evaluation] = await ops.listQualityEvaluations();
    expect(evaluation!.registerSnapshot).toEqual(expected);
    expect(warnings).toEqual(
      warningCount ? [`corrupt JSON in evaluation ${id} register_snapshot_json; showing a safe default for that row`] : [],
    );
  });

  describe('deleting', () => {
    it('removes a draft together with its deficiencies', async () => {
      const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
      const other = await ops.createQualityEvaluation({ periodLabel: 'FY2025' });
      for (const evaluationId of [id, id, other.id]) {
        await ops.createQualityDeficiency({ evaluationId, component: 'Resources', severity: 'Deficiency', description: 'd' });
      }
      await ops.deleteQualityEvaluation(id);
      expect(await rowCount('quality_evaluation', 'id = $1', [id])).toBe(0);
      expect(await ops.listQualityDeficiencies(id)).toEqual([]);
      expect(await ops.listQualityDeficiencies()).toHaveLength(1);
      expect((await ops.listQualityEvaluations()).map((e) => e.id)).toEqual([other.id]);
    });

    it('refuses a signed evaluation and removes nothing', async () => {
      const { id } = await ops.createQualityEvaluation({ periodLabel: 'FY2026' });
      await ops.createQualityDeficiency({ evaluationId: id, component: 'Resources', severity: 'Deficiency', description: 'd' });
      await ops.signQualityEvaluation(id, signature);
      await expect(ops.deleteQualityEvaluation(id)).rejects.toThrow('signed evaluations cannot be deleted');
      expect(await rowCount('quality_evaluation')).toBe(1);
      expect(await rowCount('quality_deficiency')).toBe(1);
    });

    it('reports an id that does not exist', async () => {
      await expect(ops.deleteQualityEvaluation('qev_missing')).rejects.toThrow('quality evaluation qev_missing not found');
    });
  });
});

// ---------------------------------------------------------------------------

describe('quality deficiencies', () => {
  let draftId: string;
  let signedId: string;
  beforeEach(async () => {
    await rawExecute('DELETE FROM quality_evaluation');
    draftId = (await ops.createQualityEvaluation({ periodLabel: 'FY2026' })).id;
    signedId = (await ops.createQualityEvaluation({ periodLabel: 'FY2025' })).id;
  });

  const input = (evaluationId: string) => ({
    evaluationId,
    component: 'MonitoringRemediation' as const,
    severity: 'SevereDeficiency' as const,
    description: 'Inspections were not performed in FY2026.',
  });

  /** A deficiency recorded on the second evaluation, which is then signed. */
  async function signedDeficiency(): Promise<string> {
    const { id } = await ops.createQualityDeficiency(input(signedId));
    await ops.signQualityEvaluation(signedId, signature);
    return id;
  }

  it('records a deficiency on a draft and returns it as built from the input', async () => {
    const deficiency = await ops.createQualityDeficiency({ ...input(draftId), rootCause: null });
    expect(deficiency).toEqual({
      id: expect.stringMatching(/^qdf_[0-9a-f-]{36}$/),
      tenantId: 'tnt_local',
      ...input(draftId),
      rootCause: null,
      remediation: null,
      remediatedAt: null,
    });
    expect(await ops.listQualityDeficiencies(draftId)).toEqual([deficiency]);
    const [row] = await rawSelect('SELECT root_cause, remediation, remediated_at, created_at, updated_at FROM quality_deficiency');
    expect(row).toMatchObject({ root_cause: null, remediation: null, remediated_at: null });
    expect(row!.created_at).toBe(row!.updated_at);
  });

  it.each([
    ['a signed evaluation', () => signedId, true, 'cannot add deficiencies to a signed evaluation'],
    ['a missing evaluation', () => 'qev_missing', false, 'quality evaluation qev_missing not found'],
  ])('refuses to add to %s and writes nothing', async (_, target, sign, message) => {
    if (sign) await ops.signQualityEvaluation(signedId, signature);
    await expect(ops.createQualityDeficiency(input(target()))).rejects.toThrow(message);
    expect(await rowCount('quality_deficiency')).toBe(0);
  });

  it('lists one evaluation’s deficiencies, or all, in the order of recording', async () => {
    const recorded: [string, string, string][] = [
      [draftId, 'second', '2026-03-02T10:00:00.000Z'],
      [signedId, 'other', '2026-03-01T10:00:00.000Z'],
      [draftId, 'first', '2026-03-01T09:00:00.000Z'],
    ];
    for (const [evaluationId, description, createdAt] of recorded) {
      const { id } = await ops.createQualityDeficiency({ ...input(evaluationId), description });
      await rawExecute('UPDATE quality_deficiency SET created_at = $1 WHERE id = $2', [createdAt, id]);
    }
    expect((await ops.listQualityDeficiencies(draftId)).map((d) => d.description)).toEqual(['first', 'second']);
    expect((await ops.listQualityDeficiencies()).map((d) => d.description)).toEqual(['first', 'other', 'second']);
  });

  it('keeps the first remediation day, clears it on reopening, and does so on a signed evaluation', async () => {
    const id = await signedDeficiency();
    onDay('2026-03-10');
    expect((await ops.closeQualityDeficiency(id)).remediatedAt).toEqual(day('2026-03-10'));
    onDay('2026-03-12');
    expect((await ops.closeQualityDeficiency(id)).remediatedAt).toEqual(day('2026-03-10'));
    expect((await ops.reopenQualityDeficiency(id)).remediatedAt).toBeNull();
    onDay('2026-03-14');
    const closed = await ops.closeQualityDeficiency(id);
    expect(closed).toMatchObject({ remediatedAt: day('2026-03-14'), description: input(signedId).description });
    const [row] = await rawSelect<{ remediated_at: string; updated_at: string }>(
      'SELECT remediated_at, updated_at FROM quality_deficiency WHERE id = $1',
      [id],
    );
    expect(row!.remediated_at).toBe('2026-03-14T00:00:00.000Z');
    expect(row!.updated_at.slice(0, 10)).toBe('2026-03-14');
  });

  it.each([
    ['closing', (id: string) => ops.closeQualityDeficiency(id)],
    ['reopening', (id: string) => ops.reopenQualityDeficiency(id)],
  ])('reports a missing deficiency when %s', async (_, act) => {
    await expect(act('qdf_missing')).rejects.toThrow('quality deficiency qdf_missing not found');
  });

  it('removes a deficiency of a draft', async () => {
    const { id } = await ops.createQualityDeficiency(input(draftId));
    await ops.deleteQualityDeficiency(id);
    expect(await rowCount('quality_deficiency')).toBe(0);
  });

  it('refuses to remove a deficiency of a signed evaluation', async () => {
    const id = await signedDeficiency();
    await expect(ops.deleteQualityDeficiency(id)).rejects.toThrow('cannot remove deficiencies from a signed evaluation');
    expect(await rowCount('quality_deficiency', 'id = $1', [id])).toBe(1);
  });

  it('removes nothing and succeeds for an id that does not exist', async () => {
    await ops.createQualityDeficiency(input(draftId));
    await ops.deleteQualityDeficiency('qdf_missing');
    expect(await rowCount('quality_deficiency')).toBe(1);
  });
});
