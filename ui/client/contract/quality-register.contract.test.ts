// The quality register, policies, year plan and committee, each case written
// once: on both data clients (creates, patches, not-found messages, the
// cascades, the seeding of the starter packs and the list orders), and in a
// database block for what only it has (the stored text, the statements sent,
// a seeding statement that fails or races). The database side keeps its state
// for the whole file, so cases either work on the records they create or first
// empty the list they need empty.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { objectiveStarterPack, planStarterPack, policyStarterPack } from '../../content';
import { clientKinds, contractTargets, type ClientKind } from '../../tests/contract';
import type { DataClient } from '../data-client';
import { qualityRegisterPreview } from '../preview/quality-register-preview';
import { createSampleStore } from '../preview/sample-organisation';
import type { QmPolicyInput, QualityPlanItemInput } from '../records/quality';
import { Database, type SqlBridge } from '../database/database';
import { qualityRegisterOperations } from '../database/quality-register-operations';
import { sql, type SqlValue } from '../host';
import { hostCommands } from '../host-commands';

const targets = contractTargets();

afterEach(() => {
  vi.useRealTimers();
});

function setClock(instant: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
}

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const UUID = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';

async function withoutObjectives(client: DataClient): Promise<void> {
  for (const objective of await client.listQualityObjectives()) await client.deleteQualityObjective(objective.id);
}

async function withoutPolicies(client: DataClient): Promise<void> {
  for (const policy of await client.listQmPolicies()) await client.deleteQmPolicy(policy.id);
}

/** The listed records among `ids`, in list order. */
const only = <T extends { id: string }>(listed: readonly T[], ids: readonly string[]): T[] =>
  listed.filter((record) => ids.includes(record.id));

const DB = 'sqlite:tarnwick.db';

/** Statements straight to the file's database, as the host runs them. */
async function rawSelect(query: string, values: unknown[] = []): Promise<Record<string, unknown>[]> {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  return (await targets.host().invoke(hostCommands.select, { db: DB, query, values })) as Record<string, unknown>[];
}

async function rawExecute(query: string, values: unknown[] = []): Promise<void> {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
}

const policyInput: QmPolicyInput = { component: 'EthicsIndependence', title: 'Gifts', body: 'Line one.\n\nLine two.' };

describe.each(clientKinds)('quality register on the %s client', (kind: ClientKind) => {
  describe('objectives', () => {
    it('creates at the next free sort order and returns the record built from the input', async () => {
      const client = targets.client(kind);
      await withoutObjectives(client);
      const first = await client.createQualityObjective({ component: 'Resources', text: 'Staff are competent.' });
      expect(first).toEqual({
        id: expect.stringMatching(new RegExp(`^qo_${UUID}$`)),
        tenantId: 'tnt_local',
        component: 'Resources',
        code: null,
        text: 'Staff are competent.',
        sortOrder: 0,
      });
      const placed = await client.createQualityObjective({ component: 'Resources', text: 'placed', sortOrder: 7 });
      const next = await client.createQualityObjective({ component: 'Resources', text: 'after the largest' });
      expect(next.sortOrder).toBe(8);
      expect(await client.listQualityObjectives()).toEqual([first, placed, next]);
    });

    it('refuses a code already used, while any number of objectives have none', async () => {
      const client = targets.client(kind);
      const taken = await client.createQualityObjective({ component: 'Resources', text: 'a', code: 'MY-DUP' });
      await expect(client.createQualityObjective({ component: 'Resources', text: 'b', code: 'MY-DUP' })).rejects.toThrow(
        /UNIQUE constraint failed: quality_objective\.code/,
      );
      const bare = [
        await client.createQualityObjective({ component: 'Resources', text: 'c' }),
        await client.createQualityObjective({ component: 'Resources', text: 'd', code: null }),
      ];
      const listed = await client.listQualityObjectives();
      expect(listed.filter((objective) => objective.code === 'MY-DUP')).toEqual([taken]);
      expect(only(listed, bare.map((objective) => objective.id))).toHaveLength(2);
    });

    it('patches component, text and sort order, never the code, and keeps it all for an empty patch', async () => {
      const client = targets.client(kind);
      const objective = await client.createQualityObjective({ component: 'Resources', text: 'old', code: 'MY-PATCH' });
      const patch = { text: 'new', sortOrder: 40, component: 'GovernanceLeadership', code: 'HACK' } as Parameters<
        DataClient['updateQualityObjective']
      >[1];
      const expected = { ...objective, text: 'new', sortOrder: 40, component: 'GovernanceLeadership' };
      expect(await client.updateQualityObjective(objective.id, patch)).toEqual(expected);
      expect(await client.updateQualityObjective(objective.id, {})).toEqual(expected);
      expect(only(await client.listQualityObjectives(), [objective.id])).toEqual([expected]);
    });
  });

  describe('risks and responses', () => {
    async function objectiveWithRisks(client: DataClient, descriptions: readonly string[]) {
      const objective = await client.createQualityObjective({ component: 'Resources', text: 'objective' });
      const risks = [];
      for (const description of descriptions) {
        risks.push(
          await client.createQualityRisk({ objectiveId: objective.id, description, likelihood: 'High', impact: 'Low' }),
        );
      }
      return { objective, risks };
    }

    it('lists risks and responses in the order they were added, all or for one parent', async () => {
      const client = targets.client(kind);
      const { objective, risks } = await objectiveWithRisks(client, ['zeta', 'alpha']);
      const other = await objectiveWithRisks(client, ['mid']);
      const late = await client.createQualityRisk({
        objectiveId: objective.id,
        description: 'beta',
        likelihood: 'Medium',
        impact: 'High',
      });
      expect(risks[0]).toEqual({
        id: expect.stringMatching(new RegExp(`^qr_${UUID}$`)),
        objectiveId: objective.id,
        description: 'zeta',
        likelihood: 'High',
        impact: 'Low',
      });
      const riskIds = [...risks, ...other.risks, late].map((risk) => risk.id);
      expect(only(await client.listQualityRisks(), riskIds)).toEqual([...risks, ...other.risks, late]);
      expect(await client.listQualityRisks(objective.id)).toEqual([...risks, late]);

      const z = await client.createQualityResponse({ riskId: late.id, description: 'z response' });
      const a = await client.createQualityResponse({ riskId: risks[0]!.id, description: 'a response', ownerUserId: 'stf_1' });
      const m = await client.createQualityResponse({ riskId: late.id, description: 'm response' });
      expect(only(await client.listQualityResponses(), [z.id, a.id, m.id])).toEqual([z, a, m]);
      expect(await client.listQualityResponses(late.id)).toEqual([z, m]);
      expect(await client.listQualityRisks('qo_none')).toEqual([]);
    });

    it('leaves ownerUserId out of a response without an owner, on create and on read', async () => {
      const client = targets.client(kind);
      const { risks } = await objectiveWithRisks(client, ['r']);
      const riskId = risks[0]!.id;
      const bare = await client.createQualityResponse({ riskId, description: 'no owner' });
      const nulled = await client.createQualityResponse({ riskId, description: 'null owner', ownerUserId: null });
      const owned = await client.createQualityResponse({ riskId, description: 'owned', ownerUserId: 'stf_9' });
      const listed = await client.listQualityResponses(riskId);
      for (const response of [bare, nulled, listed[0]!, listed[1]!]) {
        expect(Object.keys(response)).toEqual(['id', 'riskId', 'description']);
      }
      expect(bare.id).toMatch(new RegExp(`^qx_${UUID}$`));
      expect(listed[2]).toEqual({ id: owned.id, riskId, description: 'owned', ownerUserId: 'stf_9' });
      expect(await client.updateQualityResponse(bare.id, { description: 'still no owner' })).toEqual({
        id: bare.id,
        riskId,
        description: 'still no owner',
      });
    });

    it('patches a risk and a response, keeping the fields left out', async () => {
      const client = targets.client(kind);
      const { risks } = await objectiveWithRisks(client, ['r']);
      const risk = risks[0]!;
      expect(await client.updateQualityRisk(risk.id, { impact: 'High', description: 'r2' })).toEqual({
        ...risk,
        impact: 'High',
        description: 'r2',
      });
      expect(await client.updateQualityRisk(risk.id, { likelihood: undefined })).toEqual({
        ...risk,
        impact: 'High',
        description: 'r2',
      });
      const response = await client.createQualityResponse({ riskId: risk.id, description: 'x', ownerUserId: 'stf_1' });
      expect(await client.updateQualityResponse(response.id, { description: 'y' })).toEqual({ ...response, description: 'y' });
      expect(await client.listQualityResponses(risk.id)).toEqual([{ ...response, description: 'y' }]);
    });

    it('refuses a risk or a response whose parent does not exist, and stores neither', async () => {
      const client = targets.client(kind);
      await expect(
        client.createQualityRisk({ objectiveId: 'qo_missing', description: 'orphan', likelihood: 'Low', impact: 'Low' }),
      ).rejects.toThrow(/FOREIGN KEY constraint failed/);
      await expect(client.createQualityResponse({ riskId: 'qr_missing', description: 'orphan' })).rejects.toThrow(
        /FOREIGN KEY constraint failed/,
      );
      expect(await client.listQualityRisks('qo_missing')).toEqual([]);
      expect(await client.listQualityResponses('qr_missing')).toEqual([]);
    });

    it('deletes an objective with its risks and their responses, and a risk with its responses', async () => {
      const client = targets.client(kind);
      const kept = await objectiveWithRisks(client, ['kept one', 'kept two']);
      const keptResponse = await client.createQualityResponse({ riskId: kept.risks[0]!.id, description: 'kept' });
      const doomedResponse = await client.createQualityResponse({
        riskId: kept.risks[1]!.id,
        description: 'goes with its risk',
      });
      const doomed = await objectiveWithRisks(client, ['one', 'two']);
      const doomedResponses = [];
      for (const risk of doomed.risks) {
        doomedResponses.push(await client.createQualityResponse({ riskId: risk.id, description: risk.description }));
      }

      await client.deleteQualityObjective(doomed.objective.id);
      const allRisks = [...kept.risks, ...doomed.risks].map((risk) => risk.id);
      const allResponses = [keptResponse, doomedResponse, ...doomedResponses].map((response) => response.id);
      expect(only(await client.listQualityRisks(), allRisks)).toEqual(kept.risks);
      expect(only(await client.listQualityResponses(), allResponses)).toEqual([keptResponse, doomedResponse]);
      expect(only(await client.listQualityObjectives(), [doomed.objective.id, kept.objective.id])).toEqual([kept.objective]);

      await client.deleteQualityRisk(kept.risks[1]!.id);
      expect(await client.listQualityRisks(kept.objective.id)).toEqual([kept.risks[0]]);
      expect(only(await client.listQualityResponses(), allResponses)).toEqual([keptResponse]);
    });
  });

  describe('seeding the objective starter pack', () => {
    it('adds all 30 into an empty register at 0 to 29, then none', async () => {
      const client = targets.client(kind);
      await withoutObjectives(client);
      expect(await client.seedQmgStarterPack()).toEqual({ added: 30, skippedExisting: 0 });
      const listed = await client.listQualityObjectives();
      const stored = listed.map(({ code, component, text, sortOrder, tenantId }) => ({ code, component, text, sortOrder, tenantId }));
      expect(stored).toEqual(
        objectiveStarterPack.map(({ code, component, text }, index) => ({
          code,
          component,
          text,
          sortOrder: index,
          tenantId: 'tnt_local',
        })),
      );
      expect(new Set(listed.map((objective) => objective.id)).size).toBe(30);
      expect(await client.seedQmgStarterPack()).toEqual({ added: 0, skippedExisting: 30 });
      expect(await client.listQualityObjectives()).toEqual(listed);
    });

    it('places the starter rows after the objectives the user wrote and leaves those untouched', async () => {
      const client = targets.client(kind);
      await withoutObjectives(client);
      const written = [];
      for (let sortOrder = 0; sortOrder < 5; sortOrder += 1) {
        written.push(await client.createQualityObjective({ component: 'Resources', text: `mine ${sortOrder}`, sortOrder }));
      }
      expect(await client.seedQmgStarterPack()).toEqual({ added: 30, skippedExisting: 0 });
      const listed = await client.listQualityObjectives();
      expect(listed.slice(0, 5)).toEqual(written);
      expect(listed.slice(5).map((objective) => objective.sortOrder)).toEqual(Array.from({ length: 30 }, (_, i) => i + 5));
    });

    it('adds back only a deleted starter row, last and with a new id, and never an edited one', async () => {
      const client = targets.client(kind);
      await withoutObjectives(client);
      await client.seedQmgStarterPack();
      const listed = await client.listQualityObjectives();
      await client.updateQualityObjective(listed.find((objective) => objective.code === 'RAP-1')!.id, { text: 'edited' });
      const eng4 = listed.find((objective) => objective.code === 'ENG-4')!;
      await client.deleteQualityObjective(eng4.id);

      expect(await client.seedQmgStarterPack()).toEqual({ added: 1, skippedExisting: 29 });
      const after = await client.listQualityObjectives();
      expect(after).toHaveLength(30);
      expect(after.at(-1)).toMatchObject({ code: 'ENG-4', text: eng4.text, sortOrder: 30 });
      expect(after.at(-1)!.id).not.toBe(eng4.id);
      expect(after.find((objective) => objective.code === 'RAP-1')!.text).toBe('edited');
    });
  });

  describe('policies', () => {
    it('creates unreviewed at the next free sort order with updatedAt now', async () => {
      const client = targets.client(kind);
      await withoutPolicies(client);
      setClock('2026-03-10T14:05:09.123Z');
      const policy = await client.createQmPolicy(policyInput);
      expect(policy).toEqual({
        id: expect.stringMatching(new RegExp(`^pol_${UUID}$`)),
        tenantId: 'tnt_local',
        component: 'EthicsIndependence',
        code: null,
        title: 'Gifts',
        body: 'Line one.\n\nLine two.',
        sortOrder: 0,
        lastReviewedAt: null,
        updatedAt: new Date('2026-03-10T14:05:09.123Z'),
      });
      expect((await client.createQmPolicy({ ...policyInput, sortOrder: 6 })).sortOrder).toBe(6);
      expect((await client.createQmPolicy(policyInput)).sortOrder).toBe(7);
      expect((await client.listQmPolicies())[0]).toEqual(policy);
    });

    it('stamps updatedAt when a patch writes something, and only then', async () => {
      const client = targets.client(kind);
      setClock('2026-03-10T09:00:00.000Z');
      const policy = await client.createQmPolicy({ ...policyInput, code: 'POL-MINE' });
      vi.setSystemTime(new Date('2026-03-11T09:00:00.000Z'));
      expect(await client.updateQmPolicy(policy.id, {})).toEqual(policy);
      const patch = { title: 'Gifts and hospitality', component: 'Resources', code: 'HACK' } as Parameters<
        DataClient['updateQmPolicy']
      >[1];
      expect(await client.updateQmPolicy(policy.id, patch)).toEqual({
        ...policy,
        title: 'Gifts and hospitality',
        component: 'Resources',
        updatedAt: new Date('2026-03-11T09:00:00.000Z'),
      });
    });

    it('marks a review with the local calendar day at UTC midnight, moving forward on a later day', async () => {
      const client = targets.client(kind);
      const policy = await client.createQmPolicy(policyInput);
      const zone = process.env.TZ;
      try {
        // 20:30 on 10 March in Los Angeles is already 11 March in UTC.
        process.env.TZ = 'America/Los_Angeles';
        setClock('2026-03-11T03:30:00.000Z');
        expect(await client.markQmPolicyReviewed(policy.id)).toEqual({
          ...policy,
          lastReviewedAt: day('2026-03-10'),
          updatedAt: new Date('2026-03-11T03:30:00.000Z'),
        });
        vi.setSystemTime(new Date('2027-03-02T18:00:00.000Z'));
        expect(await client.markQmPolicyReviewed(policy.id)).toMatchObject({
          lastReviewedAt: day('2027-03-02'),
          updatedAt: new Date('2027-03-02T18:00:00.000Z'),
        });
      } finally {
        if (zone === undefined) delete process.env.TZ;
        else process.env.TZ = zone;
      }
    });

    it('seeds the policy pack after existing policies with one shared instant, once', async () => {
      const client = targets.client(kind);
      await withoutPolicies(client);
      const mine = await client.createQmPolicy({ ...policyInput, sortOrder: 4 });
      setClock('2026-04-01T08:00:00.000Z');
      expect(await client.seedQmPolicyPack()).toEqual({ added: 8, skippedExisting: 0 });
      const listed = await client.listQmPolicies();
      expect(listed[0]).toEqual(mine);
      expect(listed.slice(1).map(({ code, component, title, body, sortOrder, lastReviewedAt, updatedAt }) => ({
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
      await client.updateQmPolicy(listed[1]!.id, { title: 'Our own title' });
      await client.deleteQmPolicy(listed[2]!.id);
      expect(await client.seedQmPolicyPack()).toEqual({ added: 1, skippedExisting: 7 });
      expect(await client.seedQmPolicyPack()).toEqual({ added: 0, skippedExisting: 8 });
      expect((await client.listQmPolicies()).at(-1)).toMatchObject({ code: listed[2]!.code, sortOrder: 13 });
    });
  });

  describe('quality plan', () => {
    const itemInput: QualityPlanItemInput = {
      year: 2031,
      activity: 'inspect',
      category: 'Monitoring',
      targetDate: day('2031-09-30'),
    };

    it('creates open items, reads them back, and lists a year by target date', async () => {
      const client = targets.client(kind);
      const item = await client.createQualityPlanItem({ ...itemInput, activity: 'later', owner: 'CAE' });
      expect(item).toEqual({
        id: expect.stringMatching(new RegExp(`^qpi_${UUID}$`)),
        tenantId: 'tnt_local',
        year: 2031,
        activity: 'later',
        category: 'Monitoring',
        code: null,
        owner: 'CAE',
        targetDate: day('2031-09-30'),
        completedOn: null,
        note: null,
      });
      const early = await client.createQualityPlanItem({ ...itemInput, activity: 'zz early', targetDate: day('2031-02-01') });
      const otherYear = await client.createQualityPlanItem({ ...itemInput, year: 2032, targetDate: day('2031-01-01') });
      expect(await client.listQualityPlanItems(2031)).toEqual([early, item]);
      expect(only(await client.listQualityPlanItems(), [item.id, early.id, otherYear.id])).toEqual([otherYear, early, item]);
    });

    it('marks an item performed and reopens it, keeping its note, and never changes year or code', async () => {
      const client = targets.client(kind);
      const item = await client.createQualityPlanItem({ ...itemInput, year: 2033, code: 'MY-1', owner: 'CAE' });
      const done = await client.updateQualityPlanItem(item.id, { completedOn: day('2033-09-12'), note: 'two files' });
      expect(done).toEqual({ ...item, completedOn: day('2033-09-12'), note: 'two files' });
      const patch = { completedOn: null, year: 2030, code: 'X' } as Parameters<DataClient['updateQualityPlanItem']>[1];
      expect(await client.updateQualityPlanItem(item.id, patch)).toEqual({ ...item, note: 'two files' });
      const renamed = { ...item, owner: null, activity: 'inspect two', targetDate: day('2033-10-01'), note: 'two files' };
      expect(
        await client.updateQualityPlanItem(item.id, { owner: null, activity: 'inspect two', targetDate: day('2033-10-01') }),
      ).toEqual(renamed);
      expect(await client.updateQualityPlanItem(item.id, { note: undefined, owner: undefined })).toEqual(renamed);
      expect(only(await client.listQualityPlanItems(2033), [item.id])).toEqual([renamed]);
    });

    it('refuses a second item with the same code in one year, but not in another year or without a code', async () => {
      const client = targets.client(kind);
      const input = { ...itemInput, year: 2034, code: 'C' };
      await client.createQualityPlanItem(input);
      await expect(client.createQualityPlanItem(input)).rejects.toThrow(
        /UNIQUE constraint failed: quality_plan_item\.year, quality_plan_item\.code/,
      );
      await client.createQualityPlanItem({ ...input, year: 2035 });
      await client.createQualityPlanItem({ ...input, code: null });
      await client.createQualityPlanItem({ ...input, code: null });
      expect(await client.listQualityPlanItems(2034)).toHaveLength(3);
    });

    const packIndex = (code: string | null) => planStarterPack.findIndex((row) => row.code === code);
    const two = (value: number) => String(value).padStart(2, '0');

    it.each([2027, 2028, 2100])('seeds the year plan into %i once, dated at UTC midnight in that year', async (year) => {
      const client = targets.client(kind);
      expect(await client.seedQualityPlanStarter(year)).toEqual({ added: 8, skippedExisting: 0 });
      const items = await client.listQualityPlanItems(year);
      expect(
        [...items]
          .sort((a, b) => packIndex(a.code) - packIndex(b.code))
          .map(({ year: itemYear, code, category, activity, targetDate, completedOn, owner, note, tenantId }) => ({
            itemYear,
            code,
            category,
            activity,
            targetDate,
            completedOn,
            owner,
            note,
            tenantId,
          })),
      ).toEqual(
        planStarterPack.map((row) => ({
          itemYear: year,
          code: row.code,
          category: row.category,
          activity: row.activity,
          targetDate: new Date(`${year}-${two(row.month)}-${two(row.day)}T00:00:00.000Z`),
          completedOn: null,
          owner: null,
          note: null,
          tenantId: 'tnt_local',
        })),
      );
      expect(await client.seedQualityPlanStarter(year)).toEqual({ added: 0, skippedExisting: 8 });
    });

    it('seeds beside items the user added in that year, which it never touches', async () => {
      const client = targets.client(kind);
      const mine = await client.createQualityPlanItem({
        ...itemInput,
        year: 2036,
        activity: 'our own',
        targetDate: day('2036-12-15'),
      });
      const claimed = await client.createQualityPlanItem({
        ...itemInput,
        year: 2036,
        activity: 'our evaluation',
        category: 'Evaluation',
        targetDate: day('2036-11-30'),
        code: 'QP-EVAL',
      });
      expect(await client.seedQualityPlanStarter(2036)).toEqual({ added: 7, skippedExisting: 1 });
      const listed = await client.listQualityPlanItems(2036);
      expect(listed).toHaveLength(9);
      expect(listed).toContainEqual(mine);
      expect(listed).toContainEqual(claimed);
    });
  });

  describe('committee', () => {
    it('creates a member with only a name, patches, and clears with null', async () => {
      const client = targets.client(kind);
      const bare = await client.createCommitteeMember({ name: 'Zed' });
      expect(bare).toEqual({
        id: expect.stringMatching(new RegExp(`^cmm_${UUID}$`)),
        tenantId: 'tnt_local',
        name: 'Zed',
        role: null,
        termStart: null,
        termEnd: null,
        note: null,
      });
      const chair = await client.createCommitteeMember({
        name: 'Ada',
        role: 'Chair',
        termStart: day('2024-01-01'),
        termEnd: day('2027-12-31'),
        note: 'CPA',
      });
      const changed = { ...chair, termEnd: null, role: 'Member' };
      expect(await client.updateCommitteeMember(chair.id, { termEnd: null, role: 'Member', note: undefined })).toEqual(changed);
      expect(only(await client.listCommitteeMembers(), [chair.id])).toEqual([changed]);
    });

    it('lists the communications of a calendar year newest first, and all without a year', async () => {
      const client = targets.client(kind);
      const created = new Map<string, string>();
      for (const date of ['2040-07-04', '2039-12-31', '2040-12-31', '2041-01-01', '2040-01-01']) {
        created.set(date, (await client.createCommitteeComm({ commDate: day(date), type: 'Audit plan', subject: date })).id);
      }
      const subjects = (listed: readonly { id: string; subject: string }[]) =>
        only(listed, [...created.values()]).map((comm) => comm.subject);
      expect(subjects(await client.listCommitteeComms(2040))).toEqual(['2040-12-31', '2040-07-04', '2040-01-01']);
      expect(await client.listCommitteeComms(2040)).toHaveLength(3);
      expect(subjects(await client.listCommitteeComms())).toEqual([
        '2041-01-01',
        '2040-12-31',
        '2040-07-04',
        '2040-01-01',
        '2039-12-31',
      ]);
      expect(await client.listCommitteeComms(2050)).toEqual([]);
    });

    it('maps the communication type on create, update and read, and clears with null', async () => {
      const client = targets.client(kind);
      const comm = await client.createCommitteeComm({
        commDate: day('2042-05-19'),
        type: 'Engagement results',
        subject: 'Parks audit',
        method: 'Meeting',
      });
      expect(comm).toEqual({
        id: expect.stringMatching(new RegExp(`^cmc_${UUID}$`)),
        tenantId: 'tnt_local',
        commDate: day('2042-05-19'),
        type: 'Engagement results',
        subject: 'Parks audit',
        method: 'Meeting',
        note: null,
      });
      const updated = await client.updateCommitteeComm(comm.id, { type: 'QM evaluation', method: null, note: 'minutes filed' });
      expect(updated).toEqual({ ...comm, type: 'QM evaluation', method: null, note: 'minutes filed' });
      const moved = await client.updateCommitteeComm(comm.id, { commDate: day('2043-01-02') });
      expect(await client.listCommitteeComms(2043)).toEqual([moved]);
      expect(await client.listCommitteeComms(2042)).toEqual([]);
    });
  });

  it.each<[string, (client: DataClient) => Promise<unknown>]>([
    ['quality objective qo_missing not found', (client) => client.updateQualityObjective('qo_missing', { text: 'x' })],
    ['quality objective qo_missing not found', (client) => client.updateQualityObjective('qo_missing', {})],
    ['quality risk qr_missing not found', (client) => client.updateQualityRisk('qr_missing', { description: 'x' })],
    ['quality response qx_missing not found', (client) => client.updateQualityResponse('qx_missing', { description: 'x' })],
    ['policy pol_missing not found', (client) => client.updateQmPolicy('pol_missing', { title: 'x' })],
    ['policy pol_missing not found', (client) => client.markQmPolicyReviewed('pol_missing')],
    ['quality-plan item qpi_missing not found', (client) => client.updateQualityPlanItem('qpi_missing', { note: 'x' })],
    ['committee member cmm_missing not found', (client) => client.updateCommitteeMember('cmm_missing', { name: 'x' })],
    ['committee communication cmc_missing not found', (client) => client.updateCommitteeComm('cmc_missing', { subject: 'x' })],
  ])('fails with "%s" for an id no record has', async (message, update) => {
    await expect(update(targets.client(kind))).rejects.toThrow(message);
  });

  it('deletes records, and an id no record has silently', async () => {
    const client = targets.client(kind);
    const objective = await client.createQualityObjective({ component: 'Resources', text: 'to delete' });
    const risk = await client.createQualityRisk({ objectiveId: objective.id, description: 'r', likelihood: 'Low', impact: 'Low' });
    const response = await client.createQualityResponse({ riskId: risk.id, description: 'to delete' });
    const policy = await client.createQmPolicy(policyInput);
    const item = await client.createQualityPlanItem({
      year: 2037,
      activity: 'a',
      category: 'Other',
      targetDate: day('2037-01-01'),
    });
    const member = await client.createCommitteeMember({ name: 'to delete' });
    const comm = await client.createCommitteeComm({ commDate: day('2037-01-01'), type: 'Other', subject: 'to delete' });

    await client.deleteQualityResponse(response.id);
    await client.deleteQmPolicy(policy.id);
    await client.deleteQualityPlanItem(item.id);
    await client.deleteCommitteeMember(member.id);
    await client.deleteCommitteeComm(comm.id);
    expect(only(await client.listQualityResponses(), [response.id])).toEqual([]);
    expect(await client.listQualityRisks(objective.id)).toHaveLength(1);
    expect(only(await client.listQmPolicies(), [policy.id])).toEqual([]);
    expect(only(await client.listQualityPlanItems(), [item.id])).toEqual([]);
    expect(only(await client.listCommitteeMembers(), [member.id])).toEqual([]);
    expect(only(await client.listCommitteeComms(), [comm.id])).toEqual([]);

    for (const remove of [
      client.deleteQualityObjective('qo_missing'),
      client.deleteQualityRisk('qr_missing'),
      client.deleteQualityResponse('qx_missing'),
      client.deleteQmPolicy('pol_missing'),
      client.deleteQualityPlanItem('qpi_missing'),
      client.deleteCommitteeMember('cmm_missing'),
      client.deleteCommitteeComm('cmc_missing'),
    ]) {
      await expect(remove).resolves.toBeUndefined();
    }
  });

  describe('operations started together', () => {
    it.each([
      ['policy pack', withoutPolicies, (client: DataClient) => client.seedQmPolicyPack(), policyStarterPack.length, async (client: DataClient) => client.listQmPolicies()],
      ['objective pack', withoutObjectives, (client: DataClient) => client.seedQmgStarterPack(), objectiveStarterPack.length, async (client: DataClient) => client.listQualityObjectives()],
      ['year plan', async () => undefined, (client: DataClient) => client.seedQualityPlanStarter(2091), planStarterPack.length, async (client: DataClient) => client.listQualityPlanItems(2091)],
    ] as const)('two loads of the %s add each row once, and their results add up', async (_, empty, seed, size, list) => {
      const client = targets.client(kind);
      await empty(client);
      const results = await Promise.all([seed(client), seed(client)]);
      const stored = await list(client);
      expect(stored).toHaveLength(size);
      expect(new Set(stored.map((row) => row.code)).size).toBe(size);
      expect(results.map((result) => result.added + result.skippedExisting)).toEqual([size, size]);
      expect(results[0].added + results[1].added).toBe(size);
    });

    it('places the pack rows loaded together at one run of sort orders after the existing rows', async () => {
      const client = targets.client(kind);
      await withoutPolicies(client);
      await client.createQmPolicy({ ...policyInput, sortOrder: 4 });
      await Promise.all([client.seedQmPolicyPack(), client.seedQmPolicyPack()]);
      const orders = (await client.listQmPolicies()).map((policy) => policy.sortOrder);
      expect(orders).toEqual([4, ...policyStarterPack.map((_, index) => 5 + index)]);
    });

    it.each([
      ['policies', withoutPolicies, (client: DataClient) => client.createQmPolicy(policyInput)],
      ['objectives', withoutObjectives, (client: DataClient) => client.createQualityObjective({ component: 'Resources', text: 'together' })],
    ] as const)('gives %s created together distinct sort orders, one after another', async (_, empty, create) => {
      const client = targets.client(kind);
      await empty(client);
      const created = await Promise.all(Array.from({ length: 5 }, () => create(client)));
      expect(created.map((record) => record.sortOrder).sort((a, b) => a - b)).toEqual([0, 1, 2, 3, 4]);
    });
  });

  describe('list orders', () => {
    // The database compares text byte-wise (upper case before lower, accented
    // letters last); the preview in the user's locale. Null codes come first in both.
    it('orders objectives by sort order, then code, with a null code first', async () => {
      const client = targets.client(kind);
      await withoutObjectives(client);
      for (const [code, sortOrder] of [
        ['b-1', 3],
        ['RAP-2', 3],
        ['RAP-10', 3],
        [null, 3],
        ['ZZZ', 1],
      ] as const) {
        await client.createQualityObjective({ component: 'RiskAssessmentProcess', text: String(code), code, sortOrder });
      }
      const expected = {
        database: ['ZZZ', null, 'RAP-10', 'RAP-2', 'b-1'],
        preview: ['ZZZ', null, 'b-1', 'RAP-10', 'RAP-2'],
      }[kind];
      expect((await client.listQualityObjectives()).map((objective) => objective.code)).toEqual(expected);
    });

    it('orders policies by sort order, then code, with a null code first', async () => {
      const client = targets.client(kind);
      await withoutPolicies(client);
      for (const [code, sortOrder] of [
        ['pol-b', 2],
        [null, 2],
        ['POL-C', 2],
        ['POL-Z', 1],
      ] as const) {
        await client.createQmPolicy({ ...policyInput, code, sortOrder });
      }
      const expected = {
        database: ['POL-Z', null, 'POL-C', 'pol-b'],
        preview: ['POL-Z', null, 'pol-b', 'POL-C'],
      }[kind];
      expect((await client.listQmPolicies()).map((policy) => policy.code)).toEqual(expected);
    });

    it('orders the committee roster by name', async () => {
      const client = targets.client(kind);
      const ids = [];
      for (const name of ['Zed', 'Émile', 'bea', 'Ada']) ids.push((await client.createCommitteeMember({ name })).id);
      const expected = { database: ['Ada', 'Zed', 'bea', 'Émile'], preview: ['Ada', 'bea', 'Émile', 'Zed'] }[kind];
      expect(only(await client.listCommitteeMembers(), ids).map((member) => member.name)).toEqual(expected);
    });

    it('orders plan items by target date, then activity', async () => {
      const client = targets.client(kind);
      const ids = [];
      for (const [activity, date] of [
        ['b activity', '2038-05-01'],
        ['Also on the day', '2038-05-01'],
        ['Ärger', '2038-05-01'],
        ['late', '2038-06-01'],
        ['zz early', '2038-02-01'],
      ] as const) {
        ids.push((await client.createQualityPlanItem({ year: 2038, activity, category: 'Other', targetDate: day(date) })).id);
      }
      const expected = {
        database: ['zz early', 'Also on the day', 'b activity', 'Ärger', 'late'],
        preview: ['zz early', 'Also on the day', 'Ärger', 'b activity', 'late'],
      }[kind];
      expect((await client.listQualityPlanItems(2038)).map((item) => item.activity)).toEqual(expected);
      expect(only(await client.listQualityPlanItems(), ids).map((item) => item.activity)).toEqual(expected);
    });
  });

  // The 2026 plan and committee log are the sample organisation's in the preview;
  // on the database this case first removes whatever other cases put there.
  it('holds the sample organisation’s plan and committee log in the preview only', async () => {
    const client = targets.client(kind);
    if (kind === 'database') {
      await rawExecute("DELETE FROM quality_plan_item WHERE year = 2026");
      await rawExecute("DELETE FROM committee_communication WHERE comm_date >= '2026-01-01' AND comm_date < '2027-01-01'");
    }
    const sample = {
      database: { plan: [], comms: [], seeded: { added: 8, skippedExisting: 0 } },
      preview: {
        plan: ['QP-AFF', 'QP-CPE-MID', 'QP-EVAL'],
        comms: ['Engagement results', 'Audit plan'],
        seeded: { added: 5, skippedExisting: 3 },
      },
    }[kind];
    expect((await client.listQualityPlanItems(2026)).map((item) => item.code)).toEqual(sample.plan);
    expect((await client.listCommitteeComms(2026)).map((comm) => comm.type)).toEqual(sample.comms);
    expect(await client.seedQualityPlanStarter(2026)).toEqual(sample.seeded);
    expect((await client.listQualityPlanItems(2026)).map((item) => item.code).sort()).toEqual(
      planStarterPack.map((row) => row.code).sort(),
    );
  });
});

// The in-memory store behind the preview: what a page gets back must never be
// the stored record itself.
// The database's own side: the text it stores, the statements it sends, and
// seeding statements that fail or race. Its cases start from empty tables.
describe('quality register in the database', () => {
  const ops = () => qualityRegisterOperations(new Database());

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
      transaction: sql.transaction,
    };
  }

  beforeEach(async () => {
    for (const table of ['quality_objective', 'qm_policy', 'quality_plan_item', 'committee_member', 'committee_communication']) {
      await rawExecute(`DELETE FROM ${table}`);
    }
  });

  describe('stored text', () => {
    it('a new policy stores both stamps as the same instant and no review date', async () => {
      setClock('2026-03-10T14:05:09.123Z');
      await ops().createQmPolicy(policyInput);
      expect(await rawSelect('SELECT created_at, updated_at, last_reviewed_at FROM qm_policy')).toEqual([
        { created_at: '2026-03-10T14:05:09.123Z', updated_at: '2026-03-10T14:05:09.123Z', last_reviewed_at: null },
      ]);
    });

    it('a review stores the local calendar day at UTC midnight', async () => {
      const policy = await ops().createQmPolicy(policyInput);
      const zone = process.env.TZ;
      try {
        // 20:30 on 10 March in Los Angeles is already 11 March in UTC.
        process.env.TZ = 'America/Los_Angeles';
        setClock('2026-03-11T03:30:00.000Z');
        await ops().markQmPolicyReviewed(policy.id);
        expect(await rawSelect('SELECT last_reviewed_at FROM qm_policy')).toEqual([{ last_reviewed_at: '2026-03-10T00:00:00.000Z' }]);
      } finally {
        if (zone === undefined) delete process.env.TZ;
        else process.env.TZ = zone;
      }
    });

    it('a plan item stores its target day at UTC midnight', async () => {
      const item = await ops().createQualityPlanItem({ year: 2026, activity: 'a', category: 'Other', targetDate: day('2026-05-01') });
      expect(await rawSelect('SELECT target_date FROM quality_plan_item WHERE id = $1', [item.id])).toEqual([
        { target_date: '2026-05-01T00:00:00.000Z' },
      ]);
    });

    it('a member stores a term start at UTC midnight', async () => {
      const chair = await ops().createCommitteeMember({ name: 'Ada', role: 'Chair', termStart: day('2024-01-01') });
      expect(await rawSelect('SELECT term_start FROM committee_member WHERE id = $1', [chair.id])).toEqual([
        { term_start: '2024-01-01T00:00:00.000Z' },
      ]);
    });

    it('a communication stores its type as comm_type and its day at UTC midnight', async () => {
      const comm = await ops().createCommitteeComm({ commDate: day('2026-05-19'), type: 'Engagement results', subject: 'Parks' });
      await ops().updateCommitteeComm(comm.id, { type: 'QM evaluation' });
      expect(await rawSelect('SELECT comm_type, comm_date FROM committee_communication')).toEqual([
        { comm_type: 'QM evaluation', comm_date: '2026-05-19T00:00:00.000Z' },
      ]);
    });
  });

  describe('seeding statements', () => {
    it('loads the objective pack with one INSERT, and sends nothing when every row is present', async () => {
      const bridge = recordingBridge();
      const recorded = qualityRegisterOperations(new Database(bridge));
      expect(await recorded.seedQmgStarterPack()).toEqual({ added: 30, skippedExisting: 0 });
      expect(bridge.executed).toHaveLength(1);
      expect(bridge.executed[0]!.query).toMatch(/^INSERT INTO quality_objective /);
      expect(bridge.executed[0]!.values).toHaveLength(30 * 6);
      expect(await recorded.seedQmgStarterPack()).toEqual({ added: 0, skippedExisting: 30 });
      expect(bridge.executed).toHaveLength(1);
    });

    it('loads the policy pack with one INSERT and one created_at for every row, and sends nothing the second time', async () => {
      setClock('2026-04-01T08:00:00.000Z');
      const bridge = recordingBridge();
      const recorded = qualityRegisterOperations(new Database(bridge));
      expect(await recorded.seedQmPolicyPack()).toEqual({ added: 8, skippedExisting: 0 });
      expect(bridge.executed).toHaveLength(1);
      expect(bridge.executed[0]!.query).toMatch(/^INSERT INTO qm_policy /);
      expect(await rawSelect('SELECT DISTINCT created_at FROM qm_policy WHERE code IS NOT NULL')).toEqual([
        { created_at: '2026-04-01T08:00:00.000Z' },
      ]);
      expect(await recorded.seedQmPolicyPack()).toEqual({ added: 0, skippedExisting: 8 });
      expect(bridge.executed).toHaveLength(1);
    });

    it.each([2026, 2028, 2100])('loads the %i plan with one INSERT, each row as stored text', async (year) => {
      const bridge = recordingBridge();
      setClock('2026-01-05T10:00:00.000Z');
      expect(await qualityRegisterOperations(new Database(bridge)).seedQualityPlanStarter(year)).toEqual({ added: 8, skippedExisting: 0 });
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

    it('stores none of its rows when its one statement fails', async () => {
      // A trigger refuses ENG-4, a row well inside the pack, after the rows before it went in.
      await rawExecute(
        "CREATE TRIGGER refuse_eng_4 BEFORE INSERT ON quality_objective WHEN NEW.code = 'ENG-4' BEGIN SELECT RAISE(ABORT, 'ENG-4 refused'); END",
      );
      try {
        await expect(ops().seedQmgStarterPack()).rejects.toThrow(/ENG-4 refused/);
        expect(await rawSelect('SELECT id FROM quality_objective')).toEqual([]);
      } finally {
        await rawExecute('DROP TRIGGER refuse_eng_4');
      }
    });

    it('skips a row another seeding stored between its read and its insert, and counts it as skipped', async () => {
      const racing: SqlBridge = {
        load: sql.load,
        select: sql.select,
        transaction: sql.transaction,
        async execute(db, query, values) {
          await rawExecute(
            "INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order) VALUES ('qo_race', 'tnt_local', 'RiskAssessmentProcess', 'RAP-1', 'raced', 0)",
          );
          return sql.execute(db, query, values);
        },
      };
      expect(await qualityRegisterOperations(new Database(racing)).seedQmgStarterPack()).toEqual({ added: 29, skippedExisting: 1 });
      expect(await rawSelect("SELECT id, text FROM quality_objective WHERE code = 'RAP-1'")).toEqual([{ id: 'qo_race', text: 'raced' }]);
      expect(await rawSelect('SELECT COUNT(*) AS n FROM quality_objective')).toEqual([{ n: 30 }]);
    });
  });
});

describe('quality register in the preview store', () => {
  it('hands out copies, so changing a returned record or a given date leaves the store as it was', async () => {
    const store = createSampleStore();
    const preview = qualityRegisterPreview(store);
    const objective = await preview.createQualityObjective({ component: 'Resources', text: 'kept' });
    objective.text = 'changed by the page';
    (await preview.listQualityObjectives())[0]!.sortOrder = 99;

    const commDate = day('2026-06-01');
    const comm = await preview.createCommitteeComm({ commDate, type: 'Other', subject: 's' });
    commDate.setUTCFullYear(2030);
    comm.commDate.setUTCFullYear(2031);
    const termEnd = day('2028-12-31');
    const [member] = await preview.listCommitteeMembers();
    await preview.updateCommitteeMember(member!.id, { termEnd });
    termEnd.setUTCFullYear(2040);
    (await preview.listQualityPlanItems(2026))[0]!.targetDate.setUTCFullYear(1999);

    expect(store.objectives.map(({ text, sortOrder }) => ({ text, sortOrder }))).toEqual([{ text: 'kept', sortOrder: 0 }]);
    expect(store.committeeComms.find((stored) => stored.id === comm.id)!.commDate).toEqual(day('2026-06-01'));
    expect(store.committeeMembers.find((stored) => stored.id === member!.id)!.termEnd).toEqual(day('2028-12-31'));
    expect(store.planItems.map((item) => item.targetDate.getUTCFullYear())).toEqual([2026, 2026, 2026]);
  });
});
