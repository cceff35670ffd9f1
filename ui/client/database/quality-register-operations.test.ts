// The quality register, policies, plan and committee records against the
// real bridge and a real SQLite file.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import { objectiveStarterPack, planStarterPack, policyStarterPack } from '../../content';
import { sql, type SqlValue } from '../host';
import { Database, type SqlBridge } from './database';
import { qualityRegisterOperations } from './quality-register-operations';
import { hostCommands } from '../host-commands';

const host = useDevhost({ load: true });
afterEach(() => {
  vi.useRealTimers();
});

const rawSelect = (query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.select, { db: 'sqlite:tarnwick.db', query, values }) as Promise<Record<string, unknown>[]>;
const rawExecute = (query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.execute, { db: 'sqlite:tarnwick.db', query, values });

/** The host's bridge, keeping every statement it executes. */
function recordingBridge(): SqlBridge & { executed: { query: string; values: readonly SqlValue[] }[] } {
  return {
    executed: [],
    load: sql.load,
    execute(db, query, values) {
      this.executed.push({ query, values });
      return sql.execute(db, query, values);
    },
    select: sql.select,
  };
}

/** A fixed clock for the operations that stamp today or now. */
function setClock(instant: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
}

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

const ops = qualityRegisterOperations(new Database());

describe('quality objectives', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM quality_objective');
  });

  it('creates with the next free sort order and returns the record built from the input', async () => {
    const first = await ops.createQualityObjective({ component: 'Resources', text: 'Staff are competent.' });
    expect(first).toEqual({
      id: expect.stringMatching(/^qo_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/),
      tenantId: 'tnt_local',
      component: 'Resources',
      code: null,
      text: 'Staff are competent.',
      sortOrder: 0,
    });
    await ops.createQualityObjective({ component: 'Resources', text: 'placed', sortOrder: 7 });
    const next = await ops.createQualityObjective({ component: 'Resources', text: 'after the largest' });
    expect(next.sortOrder).toBe(8);
    expect(await ops.listQualityObjectives()).toEqual([first, expect.objectContaining({ sortOrder: 7 }), next]);
  });

  it('orders by sort order, then code byte-wise, with a null code first', async () => {
    for (const [code, sortOrder] of [
      ['b-1', 3],
      ['RAP-2', 3],
      ['RAP-10', 3],
      [null, 3],
      ['ZZZ', 1],
    ] as const) {
      await ops.createQualityObjective({ component: 'RiskAssessmentProcess', text: String(code), code, sortOrder });
    }
    expect((await ops.listQualityObjectives()).map((objective) => objective.code)).toEqual([
      'ZZZ',
      null,
      'RAP-10',
      'RAP-2',
      'b-1',
    ]);
  });

  it('refuses a code already used, while any number of objectives have none', async () => {
    await ops.createQualityObjective({ component: 'Resources', text: 'a', code: 'RES-9' });
    await expect(ops.createQualityObjective({ component: 'Resources', text: 'b', code: 'RES-9' })).rejects.toThrow(
      /UNIQUE/,
    );
    await ops.createQualityObjective({ component: 'Resources', text: 'c' });
    await ops.createQualityObjective({ component: 'Resources', text: 'd' });
    expect((await ops.listQualityObjectives()).map((objective) => objective.text)).toEqual(['a', 'c', 'd']);
  });

  it('patches component, text and sort order but never the code', async () => {
    const objective = await ops.createQualityObjective({ component: 'Resources', text: 'old', code: 'RES-1' });
    const patch = { text: 'new', sortOrder: 4, code: 'HACK' } as Parameters<typeof ops.updateQualityObjective>[1];
    expect(await ops.updateQualityObjective(objective.id, patch)).toEqual({ ...objective, text: 'new', sortOrder: 4 });
    expect(await ops.updateQualityObjective(objective.id, {})).toEqual({ ...objective, text: 'new', sortOrder: 4 });
  });

  it('fails an update of a missing id with its message', async () => {
    await expect(ops.updateQualityObjective('qo_missing', { text: 'x' })).rejects.toThrow(
      'quality objective qo_missing not found',
    );
  });
});

describe('quality risks and responses', () => {
  let objectiveId: string;
  beforeEach(async () => {
    await rawExecute('DELETE FROM quality_objective');
    objectiveId = (await ops.createQualityObjective({ component: 'Resources', text: 'objective' })).id;
  });

  it('lists risks and responses in insertion order, all or for one parent', async () => {
    const other = (await ops.createQualityObjective({ component: 'Resources', text: 'other' })).id;
    const risks = [];
    for (const [parent, description] of [
      [objectiveId, 'zeta'],
      [other, 'mid'],
      [objectiveId, 'alpha'],
    ] as const) {
      risks.push(await ops.createQualityRisk({ objectiveId: parent, description, likelihood: 'High', impact: 'Low' }));
    }
    expect(risks[0]).toEqual({
      id: expect.stringMatching(/^qr_/),
      objectiveId,
      description: 'zeta',
      likelihood: 'High',
      impact: 'Low',
    });
    expect(await ops.listQualityRisks()).toEqual(risks);
    expect((await ops.listQualityRisks(objectiveId)).map((risk) => risk.description)).toEqual(['zeta', 'alpha']);

    const riskId = risks[0]!.id;
    const second = await ops.createQualityResponse({ riskId, description: 'z response' });
    const first = await ops.createQualityResponse({ riskId: risks[1]!.id, description: 'a response', ownerUserId: 'stf_1' });
    expect(await ops.listQualityResponses()).toEqual([second, first]);
    expect(await ops.listQualityResponses(riskId)).toEqual([second]);
  });

  it('leaves ownerUserId out of a response without an owner, on create and on read', async () => {
    const risk = await ops.createQualityRisk({ objectiveId, description: 'r', likelihood: 'Low', impact: 'Low' });
    const bare = await ops.createQualityResponse({ riskId: risk.id, description: 'no owner' });
    const owned = await ops.createQualityResponse({ riskId: risk.id, description: 'owned', ownerUserId: 'stf_9' });
    const listed = await ops.listQualityResponses(risk.id);
    for (const response of [bare, listed[0]!]) expect(Object.keys(response)).toEqual(['id', 'riskId', 'description']);
    expect(listed[1]).toEqual(owned);
    expect(owned.ownerUserId).toBe('stf_9');
  });

  it('patches a risk and a response and reads them back', async () => {
    const risk = await ops.createQualityRisk({ objectiveId, description: 'r', likelihood: 'Low', impact: 'Low' });
    expect(await ops.updateQualityRisk(risk.id, { impact: 'High', description: 'r2' })).toEqual({
      ...risk,
      impact: 'High',
      description: 'r2',
    });
    const response = await ops.createQualityResponse({ riskId: risk.id, description: 'x', ownerUserId: 'stf_1' });
    expect(await ops.updateQualityResponse(response.id, { description: 'y' })).toEqual({ ...response, description: 'y' });
  });

  it.each([
    ['risk', () => ops.updateQualityRisk('qr_missing', { description: 'x' }), 'quality risk qr_missing not found'],
    [
      'response',
      () => ops.updateQualityResponse('qx_missing', { description: 'x' }),
      'quality response qx_missing not found',
    ],
  ])('fails an update of a missing %s with its message', async (_kind, update, message) => {
    await expect(update()).rejects.toThrow(message);
  });

  it('refuses a risk or a response whose parent does not exist', async () => {
    await expect(
      ops.createQualityRisk({ objectiveId: 'qo_missing', description: 'r', likelihood: 'Low', impact: 'Low' }),
    ).rejects.toThrow(/FOREIGN KEY/);
    await expect(ops.createQualityResponse({ riskId: 'qr_missing', description: 'x' })).rejects.toThrow(/FOREIGN KEY/);
  });

  it('deletes an objective with its risks and their responses, and a risk with its responses', async () => {
    const keep = (await ops.createQualityObjective({ component: 'Resources', text: 'kept' })).id;
    const keptRisk = await ops.createQualityRisk({ objectiveId: keep, description: 'kept', likelihood: 'Low', impact: 'Low' });
    await ops.createQualityResponse({ riskId: keptRisk.id, description: 'kept' });
    for (const description of ['one', 'two']) {
      const risk = await ops.createQualityRisk({ objectiveId, description, likelihood: 'Low', impact: 'Low' });
      await ops.createQualityResponse({ riskId: risk.id, description });
    }

    await ops.deleteQualityObjective(objectiveId);
    expect((await ops.listQualityRisks()).map((risk) => risk.description)).toEqual(['kept']);
    expect((await ops.listQualityResponses()).map((response) => response.description)).toEqual(['kept']);

    await ops.deleteQualityRisk(keptRisk.id);
    expect(await ops.listQualityRisks()).toEqual([]);
    expect(await ops.listQualityResponses()).toEqual([]);
  });

  it('deletes silently when no row has the id', async () => {
    await expect(ops.deleteQualityObjective('qo_missing')).resolves.toBeUndefined();
    await expect(ops.deleteQualityRisk('qr_missing')).resolves.toBeUndefined();
    await expect(ops.deleteQualityResponse('qx_missing')).resolves.toBeUndefined();
  });
});

describe('seeding the objective starter pack', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM quality_objective');
  });

  it('adds the whole pack into an empty register at 0 to 29 with one INSERT, and nothing the second time', async () => {
    const bridge = recordingBridge();
    const recorded = qualityRegisterOperations(new Database(bridge));
    expect(await recorded.seedQmgStarterPack()).toEqual({ added: 30, skippedExisting: 0 });
    expect(bridge.executed).toHaveLength(1);
    expect(bridge.executed[0]!.query).toMatch(/^INSERT INTO quality_objective /);
    expect(bridge.executed[0]!.values).toHaveLength(30 * 6);

    const listed = await ops.listQualityObjectives();
    expect(listed.map(({ code, component, text, sortOrder }) => ({ code, component, text, sortOrder }))).toEqual(
      objectiveStarterPack.map(({ code, component, text }, index) => ({ code, component, text, sortOrder: index })),
    );
    expect(new Set(listed.map((objective) => objective.id)).size).toBe(30);

    expect(await recorded.seedQmgStarterPack()).toEqual({ added: 0, skippedExisting: 30 });
    expect(bridge.executed).toHaveLength(1);
  });

  it('places the starter rows after the objectives the user wrote and leaves those untouched', async () => {
    const written = [];
    for (let sortOrder = 0; sortOrder < 5; sortOrder += 1) {
      written.push(await ops.createQualityObjective({ component: 'Resources', text: `mine ${sortOrder}`, sortOrder }));
    }
    expect(await ops.seedQmgStarterPack()).toEqual({ added: 30, skippedExisting: 0 });
    const listed = await ops.listQualityObjectives();
    expect(listed.slice(0, 5)).toEqual(written);
    expect(listed.slice(5).map((objective) => objective.sortOrder)).toEqual(Array.from({ length: 30 }, (_, i) => i + 5));
  });

  it('adds back only a deleted starter row, last, and never an edited one', async () => {
    await ops.seedQmgStarterPack();
    const listed = await ops.listQualityObjectives();
    await ops.updateQualityObjective(listed.find((objective) => objective.code === 'RAP-1')!.id, { text: 'edited' });
    const eng4 = listed.find((objective) => objective.code === 'ENG-4')!;
    await ops.deleteQualityObjective(eng4.id);

    expect(await ops.seedQmgStarterPack()).toEqual({ added: 1, skippedExisting: 29 });
    const after = await ops.listQualityObjectives();
    expect(after).toHaveLength(30);
    expect(after.at(-1)).toMatchObject({ code: 'ENG-4', text: eng4.text, sortOrder: 30 });
    expect(after.at(-1)!.id).not.toBe(eng4.id);
    expect(after.find((objective) => objective.code === 'RAP-1')!.text).toBe('edited');
  });

  it('stores none of its rows when its one statement fails', async () => {
    // A trigger refuses ENG-4, a row well inside the pack, after the rows before it went in.
    await rawExecute(
      "CREATE TRIGGER refuse_eng_4 BEFORE INSERT ON quality_objective WHEN NEW.code = 'ENG-4' BEGIN SELECT RAISE(ABORT, 'ENG-4 refused'); END",
    );
    try {
      await expect(ops.seedQmgStarterPack()).rejects.toThrow(/ENG-4 refused/);
      expect(await rawSelect('SELECT id FROM quality_objective')).toEqual([]);
    } finally {
      await rawExecute('DROP TRIGGER refuse_eng_4');
    }
  });

  it('skips a row another seeding stored between its read and its insert, and counts it as skipped', async () => {
    const racing: SqlBridge = {
      load: sql.load,
      select: sql.select,
      async execute(db, query, values) {
        await rawExecute(
          "INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order) VALUES ('qo_race', 'tnt_local', 'RiskAssessmentProcess', 'RAP-1', 'raced', 0)",
        );
        return sql.execute(db, query, values);
      },
    };
    expect(await qualityRegisterOperations(new Database(racing)).seedQmgStarterPack()).toEqual({
      added: 29,
      skippedExisting: 1,
    });
    const stored = await rawSelect("SELECT id, text FROM quality_objective WHERE code = 'RAP-1'");
    expect(stored).toEqual([{ id: 'qo_race', text: 'raced' }]);
    expect(await rawSelect('SELECT COUNT(*) AS n FROM quality_objective')).toEqual([{ n: 30 }]);
  });
});

describe('policies', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM qm_policy');
  });

  const input = { component: 'EthicsIndependence', title: 'Gifts', body: 'Line one.\n\nLine two.' } as const;

  it('creates unreviewed at the next free sort order and stamps both times', async () => {
    setClock('2026-03-10T14:05:09.123Z');
    const policy = await ops.createQmPolicy(input);
    expect(policy).toEqual({
      id: expect.stringMatching(/^pol_/),
      tenantId: 'tnt_local',
      component: 'EthicsIndependence',
      code: null,
      title: 'Gifts',
      body: 'Line one.\n\nLine two.',
      sortOrder: 0,
      lastReviewedAt: null,
      updatedAt: new Date('2026-03-10T14:05:09.123Z'),
    });
    expect(await rawSelect('SELECT created_at, updated_at, last_reviewed_at FROM qm_policy')).toEqual([
      { created_at: '2026-03-10T14:05:09.123Z', updated_at: '2026-03-10T14:05:09.123Z', last_reviewed_at: null },
    ]);
    expect((await ops.createQmPolicy({ ...input, sortOrder: 6 })).sortOrder).toBe(6);
    expect((await ops.createQmPolicy(input)).sortOrder).toBe(7);
  });

  it('orders by sort order, then code, with a null code first', async () => {
    await ops.createQmPolicy({ ...input, code: 'POL-B', sortOrder: 2 });
    await ops.createQmPolicy({ ...input, code: null, sortOrder: 2 });
    await ops.createQmPolicy({ ...input, code: 'POL-A', sortOrder: 2 });
    await ops.createQmPolicy({ ...input, code: 'POL-Z', sortOrder: 1 });
    expect((await ops.listQmPolicies()).map((policy) => policy.code)).toEqual(['POL-Z', null, 'POL-A', 'POL-B']);
  });

  it('stamps updated_at when a patch writes something, and only then', async () => {
    setClock('2026-03-10T09:00:00.000Z');
    const policy = await ops.createQmPolicy({ ...input, code: 'POL-X' });
    vi.setSystemTime(new Date('2026-03-11T09:00:00.000Z'));
    expect(await ops.updateQmPolicy(policy.id, {})).toEqual(policy);
    const updated = await ops.updateQmPolicy(policy.id, { title: 'Gifts and hospitality', component: 'Resources' });
    expect(updated).toEqual({
      ...policy,
      title: 'Gifts and hospitality',
      component: 'Resources',
      updatedAt: new Date('2026-03-11T09:00:00.000Z'),
    });
  });

  it('marks a review with the local calendar day at UTC midnight, moving forward on a later day', async () => {
    const policy = await ops.createQmPolicy(input);
    const zone = process.env.TZ;
    try {
      // 20:30 on 10 March in Los Angeles is already 11 March in UTC.
      process.env.TZ = 'America/Los_Angeles';
      setClock('2026-03-11T03:30:00.000Z');
      expect(await ops.markQmPolicyReviewed(policy.id)).toMatchObject({
        lastReviewedAt: day('2026-03-10'),
        updatedAt: new Date('2026-03-11T03:30:00.000Z'),
      });
      vi.setSystemTime(new Date('2027-03-02T18:00:00.000Z'));
      expect(await ops.markQmPolicyReviewed(policy.id)).toMatchObject({
        lastReviewedAt: day('2027-03-02'),
        updatedAt: new Date('2027-03-02T18:00:00.000Z'),
      });
      expect(await rawSelect('SELECT last_reviewed_at FROM qm_policy')).toEqual([
        { last_reviewed_at: '2027-03-02T00:00:00.000Z' },
      ]);
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });

  it.each([
    ['update', () => ops.updateQmPolicy('pol_missing', { title: 'x' })],
    ['review', () => ops.markQmPolicyReviewed('pol_missing')],
  ])('fails a %s of a missing id with its message', async (_kind, write) => {
    await expect(write()).rejects.toThrow('policy pol_missing not found');
  });

  it('seeds the policy pack after existing policies, once, with one INSERT and one shared instant', async () => {
    await ops.createQmPolicy({ ...input, sortOrder: 4 });
    setClock('2026-04-01T08:00:00.000Z');
    const bridge = recordingBridge();
    const recorded = qualityRegisterOperations(new Database(bridge));
    expect(await recorded.seedQmPolicyPack()).toEqual({ added: 8, skippedExisting: 0 });
    expect(bridge.executed).toHaveLength(1);
    expect(bridge.executed[0]!.query).toMatch(/^INSERT INTO qm_policy /);

    const seeded = (await ops.listQmPolicies()).slice(1);
    expect(seeded.map(({ code, component, title, body, sortOrder, lastReviewedAt, updatedAt }) => ({
      code,
      component,
      title,
      body,
      sortOrder,
      lastReviewedAt,
      updatedAt,
    }))).toEqual(
      policyStarterPack.map(({ code, component, title, body }, index) => ({
        code,
        component,
        title,
        body,
        sortOrder: 5 + index,
        lastReviewedAt: null,
        updatedAt: new Date('2026-04-01T08:00:00.000Z'),
      })),
    );
    expect(await rawSelect("SELECT DISTINCT created_at FROM qm_policy WHERE code IS NOT NULL")).toEqual([
      { created_at: '2026-04-01T08:00:00.000Z' },
    ]);

    await ops.updateQmPolicy(seeded[0]!.id, { title: 'Our own title' });
    expect(await recorded.seedQmPolicyPack()).toEqual({ added: 0, skippedExisting: 8 });
    expect(bridge.executed).toHaveLength(1);
  });
});

describe('quality plan', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM quality_plan_item');
  });

  it('creates open items, reads them back, and lists a year by target date then activity', async () => {
    const item = await ops.createQualityPlanItem({
      year: 2026,
      activity: 'b activity',
      category: 'Other',
      targetDate: day('2026-05-01'),
      owner: 'CAE',
    });
    expect(item).toEqual({
      id: expect.stringMatching(/^qpi_/),
      tenantId: 'tnt_local',
      year: 2026,
      activity: 'b activity',
      category: 'Other',
      code: null,
      owner: 'CAE',
      targetDate: day('2026-05-01'),
      completedOn: null,
      note: null,
    });
    await ops.createQualityPlanItem({ year: 2026, activity: 'a activity', category: 'CPE', targetDate: day('2026-05-01') });
    await ops.createQualityPlanItem({ year: 2026, activity: 'early', category: 'CPE', targetDate: day('2026-02-01') });
    await ops.createQualityPlanItem({ year: 2027, activity: 'next year', category: 'CPE', targetDate: day('2027-01-01') });
    expect((await ops.listQualityPlanItems(2026)).map((entry) => entry.activity)).toEqual([
      'early',
      'a activity',
      'b activity',
    ]);
    expect(await ops.listQualityPlanItems()).toHaveLength(4);
    expect(await rawSelect('SELECT target_date FROM quality_plan_item WHERE id = $1', [item.id])).toEqual([
      { target_date: '2026-05-01T00:00:00.000Z' },
    ]);
  });

  it('marks an item performed and reopens it, keeping its note, and never changes year or code', async () => {
    const item = await ops.createQualityPlanItem({
      year: 2026,
      activity: 'inspect',
      category: 'Monitoring',
      targetDate: day('2026-09-30'),
      code: 'MY-1',
    });
    const done = await ops.updateQualityPlanItem(item.id, { completedOn: day('2026-09-12'), note: 'two files' });
    expect(done).toEqual({ ...item, completedOn: day('2026-09-12'), note: 'two files' });
    const patch = { completedOn: null, year: 2030, code: 'X' } as Parameters<typeof ops.updateQualityPlanItem>[1];
    expect(await ops.updateQualityPlanItem(item.id, patch)).toEqual({ ...item, note: 'two files' });
    expect(await ops.updateQualityPlanItem(item.id, { owner: null, activity: 'inspect two' })).toMatchObject({
      owner: null,
      activity: 'inspect two',
    });
  });

  it('fails an update of a missing id with its message', async () => {
    await expect(ops.updateQualityPlanItem('qpi_missing', { note: 'x' })).rejects.toThrow(
      'quality-plan item qpi_missing not found',
    );
  });

  it('refuses a second item with the same code in one year', async () => {
    const input = { year: 2026, activity: 'a', category: 'Other', targetDate: day('2026-01-01'), code: 'C' } as const;
    await ops.createQualityPlanItem(input);
    await expect(ops.createQualityPlanItem(input)).rejects.toThrow(/UNIQUE/);
    await ops.createQualityPlanItem({ ...input, year: 2027 });
    await ops.createQualityPlanItem({ ...input, code: null });
    await ops.createQualityPlanItem({ ...input, code: null });
    expect(await ops.listQualityPlanItems()).toHaveLength(4);
  });

  it.each([2026, 2028, 2100])('seeds the year plan for %i with target dates at UTC midnight in that year', async (year) => {
    const bridge = recordingBridge();
    setClock('2026-01-05T10:00:00.000Z');
    expect(await qualityRegisterOperations(new Database(bridge)).seedQualityPlanStarter(year)).toEqual({
      added: 8,
      skippedExisting: 0,
    });
    expect(bridge.executed).toHaveLength(1);
    const stored = await rawSelect(
      'SELECT year, code, category, activity, target_date, completed_on, owner, note, created_at FROM quality_plan_item ORDER BY rowid',
    );
    expect(stored).toEqual(
      planStarterPack.map((row) => ({
        year,
        code: row.code,
        category: row.category,
        activity: row.activity,
        target_date: `${year}-${String(row.month).padStart(2, '0')}-${String(row.day).padStart(2, '0')}T00:00:00.000Z`,
        completed_on: null,
        owner: null,
        note: null,
        created_at: '2026-01-05T10:00:00.000Z',
      })),
    );
  });

  it('seeds each year once, beside items the user added, which it never touches', async () => {
    const mine = await ops.createQualityPlanItem({
      year: 2026,
      activity: 'our own',
      category: 'Other',
      targetDate: day('2026-12-15'),
    });
    const claimed = await ops.createQualityPlanItem({
      year: 2026,
      activity: 'our evaluation',
      category: 'Evaluation',
      targetDate: day('2026-11-30'),
      code: 'QP-EVAL',
    });
    expect(await ops.seedQualityPlanStarter(2026)).toEqual({ added: 7, skippedExisting: 1 });
    expect(await ops.seedQualityPlanStarter(2027)).toEqual({ added: 8, skippedExisting: 0 });
    expect(await ops.seedQualityPlanStarter(2026)).toEqual({ added: 0, skippedExisting: 8 });

    const year2026 = await ops.listQualityPlanItems(2026);
    expect(year2026).toHaveLength(9);
    expect(year2026).toContainEqual(mine);
    expect(year2026).toContainEqual(claimed);
    expect((await ops.listQualityPlanItems(2027)).map((item) => item.code).sort()).toEqual(
      planStarterPack.map((row) => row.code).sort(),
    );
  });
});

describe('committee', () => {
  beforeEach(async () => {
    await rawExecute('DELETE FROM committee_member');
    await rawExecute('DELETE FROM committee_communication');
  });

  it('creates a member with only a name, lists the roster by name byte-wise, and clears with null', async () => {
    const bare = await ops.createCommitteeMember({ name: 'Zed' });
    expect(bare).toEqual({
      id: expect.stringMatching(/^cmm_/),
      tenantId: 'tnt_local',
      name: 'Zed',
      role: null,
      termStart: null,
      termEnd: null,
      note: null,
    });
    const chair = await ops.createCommitteeMember({
      name: 'Ada',
      role: 'Chair',
      termStart: day('2024-01-01'),
      termEnd: day('2027-12-31'),
      note: 'CPA',
    });
    await ops.createCommitteeMember({ name: 'bea' });
    expect((await ops.listCommitteeMembers()).map((member) => member.name)).toEqual(['Ada', 'Zed', 'bea']);
    expect(await ops.updateCommitteeMember(chair.id, { termEnd: null, role: 'Member' })).toEqual({
      ...chair,
      termEnd: null,
      role: 'Member',
    });
    expect(await rawSelect('SELECT term_start FROM committee_member WHERE id = $1', [chair.id])).toEqual([
      { term_start: '2024-01-01T00:00:00.000Z' },
    ]);
  });

  it('lists the communications of a calendar year, newest first', async () => {
    for (const date of ['2025-12-31', '2026-01-01', '2026-07-04', '2026-12-31', '2027-01-01']) {
      await ops.createCommitteeComm({ commDate: day(date), type: 'Audit plan', subject: date });
    }
    expect((await ops.listCommitteeComms(2026)).map((comm) => comm.subject)).toEqual([
      '2026-12-31',
      '2026-07-04',
      '2026-01-01',
    ]);
    expect((await ops.listCommitteeComms()).map((comm) => comm.subject)).toEqual([
      '2027-01-01',
      '2026-12-31',
      '2026-07-04',
      '2026-01-01',
      '2025-12-31',
    ]);
    expect(await ops.listCommitteeComms(2030)).toEqual([]);
  });

  it('maps comm_type to type on create, update and read', async () => {
    const comm = await ops.createCommitteeComm({
      commDate: day('2026-05-19'),
      type: 'Engagement results',
      subject: 'Parks audit',
      method: 'Meeting',
    });
    expect(comm).toEqual({
      id: expect.stringMatching(/^cmc_/),
      tenantId: 'tnt_local',
      commDate: day('2026-05-19'),
      type: 'Engagement results',
      subject: 'Parks audit',
      method: 'Meeting',
      note: null,
    });
    const updated = await ops.updateCommitteeComm(comm.id, { type: 'QM evaluation', method: null, note: 'minutes filed' });
    expect(updated).toEqual({ ...comm, type: 'QM evaluation', method: null, note: 'minutes filed' });
    expect(await rawSelect('SELECT comm_type, comm_date FROM committee_communication')).toEqual([
      { comm_type: 'QM evaluation', comm_date: '2026-05-19T00:00:00.000Z' },
    ]);
  });

  it.each([
    ['member', () => ops.updateCommitteeMember('cmm_missing', { name: 'x' }), 'committee member cmm_missing not found'],
    [
      'communication',
      () => ops.updateCommitteeComm('cmc_missing', { subject: 'x' }),
      'committee communication cmc_missing not found',
    ],
  ])('fails an update of a missing %s with its message', async (_kind, update, message) => {
    await expect(update()).rejects.toThrow(message);
  });

  it('deletes members and communications', async () => {
    const member = await ops.createCommitteeMember({ name: 'Ada' });
    const comm = await ops.createCommitteeComm({ commDate: day('2026-01-20'), type: 'Other', subject: 's' });
    await ops.deleteCommitteeMember(member.id);
    await ops.deleteCommitteeComm(comm.id);
    expect(await ops.listCommitteeMembers()).toEqual([]);
    expect(await ops.listCommitteeComms()).toEqual([]);
  });
});
