// Engagements, engagement teams, annual affirmations and independence
// assessments, each case written once: what both clients do alike runs on
// both; what only the database has (the stored text of each row, the bridge
// error kept as the cause of a friendly message, validation of stored rows
// and the safe default for unreadable JSON) has its own block at the end.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clientKinds,
  contractTargets,
  expectUnknownIdCase,
  unknownIdCase,
  type ClientKind,
  type UnknownIdCase,
} from '../../tests/contract';
import { ValidationError } from '../conventions/validation';
import { threatKeys, type ThreatKey } from '../conventions/value-sets';
import type { DataClient } from '../data-client';
import {
  freshThreats,
  type Engagement,
  type EngagementInput,
  type EngagementPatch,
  type EngagementStaffingPatch,
  type IndependenceAssessment,
  type IndependencePatch,
} from '../records/engagements';
import { hostCommands } from '../host-commands';
import { sql } from '../host';
import { Database } from '../database/database';
import { engagementOperations } from '../database/engagement-operations';

const targets = contractTargets();

const FINDINGS = 'this engagement has findings — delete them first';
const INSPECTIONS = 'this engagement has QC inspections — delete them on the Monitoring screen first';
const FOREIGN_KEY = 'FOREIGN KEY constraint failed';

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const prefixedId = (prefix: string) => new RegExp(`^${prefix}_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$`);

/** The error an operation fails with; an operation that succeeds fails the test. */
async function failureOf(attempt: Promise<unknown>): Promise<Error> {
  try {
    await attempt;
  } catch (error) {
    return error as Error;
  }
  throw new Error('expected the operation to fail');
}

const originalTimeZone = process.env.TZ;

/** Clock frozen at an instant, optionally seen from another time zone. */
function freezeClock(instant: string, timeZone?: string) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
  if (timeZone) process.env.TZ = timeZone;
}

afterEach(() => {
  vi.useRealTimers();
  if (originalTimeZone === undefined) delete process.env.TZ;
  else process.env.TZ = originalTimeZone;
});

// The database keeps every case's records for the whole file, so each case makes its own.
let serial = 0;
const newPerson = (client: DataClient) => {
  serial += 1;
  return client.createStaff({ email: `member${serial}@example.org`, displayName: `Member ${serial}`, roles: ['Staff'] });
};
const newEngagement = (client: DataClient, fields: Partial<EngagementInput> = {}) =>
  client.createEngagement({ title: 'Payroll audit', category: 'PerformanceAudit', year: 2026, ...fields });
const listedEngagement = async (client: DataClient, id: string): Promise<Engagement | undefined> =>
  (await client.listEngagements()).find((engagement) => engagement.id === id);
const listedAssessment = async (client: DataClient, id: string): Promise<IndependenceAssessment | undefined> =>
  (await client.listIndependence()).find((assessment) => assessment.id === id);

describe.each(clientKinds)('engagements on the %s client', (kind: ClientKind) => {
  it.each<[string, EngagementInput, Partial<Engagement>]>([
    ['without entity or status', { title: 'Fleet', category: 'FinancialAudit', year: 2026 }, { status: 'Planned' }],
    ['with a null entity', { title: 'Fleet', entity: null, category: 'FinancialAudit', year: 2026 }, { status: 'Planned' }],
    [
      'with entity and status',
      { title: 'Fleet', entity: 'Public Works', category: 'NonGagasEngagement', status: 'Active', year: 2025 },
      { entity: 'Public Works', status: 'Active' },
    ],
  ])('creates one %s and lists the record it returned', async (_, input, expected) => {
    const client = targets.client(kind);

    const engagement = await client.createEngagement(input);

    expect(engagement.id).toMatch(prefixedId('eng'));
    expect(engagement).toStrictEqual({
      id: engagement.id,
      tenantId: 'tnt_local',
      title: 'Fleet',
      category: input.category,
      year: input.year,
      ...expected,
    });
    expect(await listedEngagement(client, engagement.id)).toStrictEqual(engagement);
  });

  it(
    kind === 'database' ? 'lists by title in byte order' : 'lists by title in the user’s locale order, not byte order',
    async () => {
      const client = targets.client(kind);
      const ids = new Set<string>();
      for (const title of ['beta review', 'Alpha', 'Zoning', 'ätna']) ids.add((await newEngagement(client, { title })).id);

      const titles = (await client.listEngagements()).filter((e) => ids.has(e.id)).map((e) => e.title);

      expect(titles).toEqual(
        kind === 'database' ? ['Alpha', 'Zoning', 'beta review', 'ätna'] : ['Alpha', 'ätna', 'beta review', 'Zoning'],
      );
    },
  );

  describe('updateEngagement', () => {
    it.each<[string, EngagementPatch, Partial<Engagement>]>([
      ['title and status', { title: 'Fleet II', status: 'Closed' }, { title: 'Fleet II', status: 'Closed' }],
      ['category and year', { category: 'AttestationEngagement', year: 2027 }, { category: 'AttestationEngagement', year: 2027 }],
      ['a new entity', { entity: 'Transit' }, { entity: 'Transit' }],
      ['nothing (an empty patch)', {}, {}],
    ])('changes %s and leaves the rest', async (_, patch, changes) => {
      const client = targets.client(kind);
      const engagement = await newEngagement(client, { title: 'Fleet', entity: 'Public Works', category: 'FinancialAudit' });

      const updated = await client.updateEngagement(engagement.id, patch);

      expect(updated).toStrictEqual({ ...engagement, ...changes });
      expect(await listedEngagement(client, engagement.id)).toStrictEqual(updated);
    });

    it('clears the entity with null, leaving it absent rather than null', async () => {
      const client = targets.client(kind);
      const engagement = await newEngagement(client, { entity: 'Public Works' });

      const updated = await client.updateEngagement(engagement.id, { entity: null });

      expect(updated).not.toHaveProperty('entity');
      expect(await listedEngagement(client, engagement.id)).toStrictEqual(updated);
    });
  });

  describe('deleteEngagement', () => {
    /** An engagement with a two-person team and an assessment, and a bystander that must survive. */
    async function fixture(client: DataClient) {
      const engagement = await newEngagement(client, { title: 'Target' });
      const bystander = await newEngagement(client, { title: 'Bystander' });
      const [ana, ben] = [await newPerson(client), await newPerson(client)];
      for (const target of [engagement, bystander]) {
        await client.assignEngagementStaff({ engagementId: target.id, staffId: ana.id });
        await client.assignEngagementStaff({ engagementId: target.id, staffId: ben.id });
        await client.createIndependenceAssessment(target.id);
      }
      return { engagement, bystander, people: [ana, ben] };
    }
    const addFinding = (client: DataClient, engagementId: string) =>
      client.createFinding({ engagementId, title: 'Late reconciliations', severity: 'Medium', identifiedAt: day('2026-02-01') });
    const addInspection = (client: DataClient, auditId: string) =>
      client.createInspection({ auditId, inspectionDate: day('2026-02-01'), inspectorName: 'R. Reviewer' });

    /** What a refused delete must leave exactly as it was. */
    const holdings = async (client: DataClient, engagementId: string) => ({
      engagement: await listedEngagement(client, engagementId),
      team: await client.listEngagementStaff(engagementId),
      assessments: await client.listIndependence(engagementId),
    });

    it.each([
      ['findings', true, false, FINDINGS],
      ['QC inspections', false, true, INSPECTIONS],
      ['both (findings reported first)', true, true, FINDINGS],
    ])('is refused while the engagement has %s, and deletes nothing', async (_, finding, inspection, message) => {
      const client = targets.client(kind);
      const { engagement } = await fixture(client);
      if (finding) await addFinding(client, engagement.id);
      if (inspection) await addInspection(client, engagement.id);
      const before = await holdings(client, engagement.id);

      await expect(client.deleteEngagement(engagement.id)).rejects.toThrow(message);

      expect(await holdings(client, engagement.id)).toEqual(before);
      expect(before.team).toHaveLength(2);
      expect(before.assessments).toHaveLength(1);
    });

    it(
      kind === 'preview'
        ? 'refuses to delete the first sample engagement, which holds F-001 and F-003'
        : 'refuses to delete an engagement holding two findings, like the first sample engagement',
      async () => {
        const client = targets.client(kind);
        let engagementId: string;
        if (kind === 'preview') {
          const sample = (await client.listFindings()).filter((finding) => ['F-001', 'F-003'].includes(finding.shortId));
          expect(new Set(sample.map((finding) => finding.auditId)).size).toBe(1);
          engagementId = sample[0]!.auditId!;
        } else {
          engagementId = (await fixture(client)).engagement.id;
          await addFinding(client, engagementId);
          await addFinding(client, engagementId);
        }
        const before = await holdings(client, engagementId);

        await expect(client.deleteEngagement(engagementId)).rejects.toThrow(FINDINGS);

        expect(await holdings(client, engagementId)).toEqual(before);
        expect(before.team.length).toBeGreaterThan(0);
        expect(before.assessments.length).toBeGreaterThan(0);
      },
    );

    it.each([
      ['finding', addFinding, (client: DataClient, id: string) => client.deleteFinding(id)],
      ['inspection', addInspection, (client: DataClient, id: string) => client.deleteInspection(id)],
    ])('once the %s is gone, removes the engagement with its team and assessment only', async (_, add, remove) => {
      const client = targets.client(kind);
      const { engagement, bystander, people } = await fixture(client);
      const blocker = await add(client, engagement.id);
      await expect(client.deleteEngagement(engagement.id)).rejects.toThrow();
      await remove(client, blocker.id);
      const bystanderBefore = await holdings(client, bystander.id);

      await client.deleteEngagement(engagement.id);

      expect(await listedEngagement(client, engagement.id)).toBeUndefined();
      expect((await client.listEngagementStaff()).filter((row) => row.engagementId === engagement.id)).toEqual([]);
      expect((await client.listIndependence()).filter((a) => a.auditId === engagement.id)).toEqual([]);
      expect(await holdings(client, bystander.id)).toEqual(bystanderBefore);
      const staff = new Set((await client.listStaff()).map((person) => person.id));
      expect(people.every((person) => staff.has(person.id))).toBe(true);
    });
  });
});

describe.each(clientKinds)('engagement teams on the %s client', (kind: ClientKind) => {
  it('assigns with no statement or note yet, with the role given or null', async () => {
    const client = targets.client(kind);
    const engagement = await newEngagement(client);
    const [ana, ben] = [await newPerson(client), await newPerson(client)];

    const lead = await client.assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' });
    const plain = await client.assignEngagementStaff({ engagementId: engagement.id, staffId: ben.id });

    expect(lead.id).toMatch(prefixedId('est'));
    expect(lead).toEqual({
      id: lead.id,
      tenantId: 'tnt_local',
      engagementId: engagement.id,
      staffId: ana.id,
      role: 'Lead',
      signedOn: null,
      note: null,
    });
    expect(plain).toMatchObject({ role: null, signedOn: null, note: null });
    expect(await client.listEngagementStaff(engagement.id)).toEqual([lead, plain]);
  });

  it('refuses a second assignment of one person to one engagement, and allows another engagement', async () => {
    const client = targets.client(kind);
    const [first, second] = [await newEngagement(client), await newEngagement(client)];
    const ana = await newPerson(client);
    const assigned = await client.assignEngagementStaff({ engagementId: first.id, staffId: ana.id });

    const failure = await failureOf(client.assignEngagementStaff({ engagementId: first.id, staffId: ana.id, role: 'Lead' }));
    expect(failure.message).toBe('this person is already assigned to this engagement');
    expect(await client.listEngagementStaff(first.id)).toEqual([assigned]);

    await client.assignEngagementStaff({ engagementId: second.id, staffId: ana.id });
    expect(await client.listEngagementStaff(second.id)).toHaveLength(1);
  });

  it('lists one engagement’s team, or every team, in assignment order', async () => {
    const client = targets.client(kind);
    const [first, second] = [await newEngagement(client), await newEngagement(client)];
    const [cy, ana, ben] = [await newPerson(client), await newPerson(client), await newPerson(client)];
    const assigned: string[] = [];
    let minute = 10;
    for (const [engagement, person] of [
      [first, cy],
      [second, ana],
      [first, ben],
      [first, ana],
    ] as const) {
      freezeClock(`2026-03-10T09:${minute++}:00.000Z`);
      assigned.push((await client.assignEngagementStaff({ engagementId: engagement.id, staffId: person.id })).id);
    }
    const mine = new Set(assigned);

    expect((await client.listEngagementStaff()).filter((row) => mine.has(row.id)).map((row) => row.id)).toEqual(assigned);
    expect((await client.listEngagementStaff(first.id)).map((row) => row.id)).toEqual([assigned[0], assigned[2], assigned[3]]);
    expect(await client.listEngagementStaff('eng_missing')).toEqual([]);
  });

  describe('updateEngagementStaff', () => {
    it.each<[string, EngagementStaffingPatch, Record<string, unknown>]>([
      ['a received statement', { signedOn: day('2026-03-10') }, { signedOn: day('2026-03-10') }],
      ['a statement outstanding again', { signedOn: null }, { signedOn: null }],
      ['role and note', { role: 'Reviewer', note: 'paper copy' }, { role: 'Reviewer', note: 'paper copy' }],
      ['a cleared role and note', { role: null, note: null }, { role: null, note: null }],
      ['nothing (an empty patch)', {}, {}],
    ])('changes %s and leaves the rest', async (_, patch, changes) => {
      const client = targets.client(kind);
      const engagement = await newEngagement(client);
      const ana = await newPerson(client);
      const assignment = await client.assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' });
      const before = await client.updateEngagementStaff(assignment.id, { signedOn: day('2026-01-02'), note: 'n' });

      const updated = await client.updateEngagementStaff(assignment.id, patch);

      expect(updated).toEqual({ ...before, ...changes });
      expect(await client.listEngagementStaff(engagement.id)).toEqual([updated]);
    });
  });

  it('removes one assignment by id', async () => {
    const client = targets.client(kind);
    const engagement = await newEngagement(client);
    const [ana, ben] = [await newPerson(client), await newPerson(client)];
    const gone = await client.assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id });
    const kept = await client.assignEngagementStaff({ engagementId: engagement.id, staffId: ben.id });

    await client.removeEngagementStaff(gone.id);

    expect(await client.listEngagementStaff(engagement.id)).toEqual([kept]);
  });
});

describe.each(clientKinds)('annual affirmations on the %s client', (kind: ClientKind) => {
  const affirmationsOf = async (client: DataClient, people: Set<string>, year?: number) =>
    (await client.listIndependenceAffirmations(year)).filter((affirmation) => people.has(affirmation.staffId));

  it('records an affirmation and returns it as listed, with a left-out note null', async () => {
    const client = targets.client(kind);
    const ana = await newPerson(client);

    const affirmation = await client.recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });

    expect(affirmation.id).toMatch(prefixedId('aff'));
    expect(affirmation).toEqual({
      id: affirmation.id,
      tenantId: 'tnt_local',
      staffId: ana.id,
      year: 2026,
      receivedOn: day('2026-01-12'),
      note: null,
    });
    expect(await affirmationsOf(client, new Set([ana.id]))).toEqual([affirmation]);
  });

  it('refuses a second affirmation for the same year with the year in the message, and allows the next year', async () => {
    const client = targets.client(kind);
    const ana = await newPerson(client);
    const first = await client.recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });

    const failure = await failureOf(
      client.recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-02-01'), note: 'again' }),
    );
    expect(failure.message).toBe('an affirmation for 2026 is already recorded for this staff member');
    expect(await affirmationsOf(client, new Set([ana.id]))).toEqual([first]);

    await client.recordIndependenceAffirmation({ staffId: ana.id, year: 2025, receivedOn: day('2025-01-20') });
    expect(await affirmationsOf(client, new Set([ana.id]))).toHaveLength(2);
  });

  it(
    kind === 'database'
      ? 'lists newest year first and the earliest receipt first within a year, or one year alone'
      : 'lists in the order the affirmations were recorded, with or without a year',
    async () => {
      const client = targets.client(kind);
      const [ana, ben, cy] = [await newPerson(client), await newPerson(client), await newPerson(client)];
      for (const [person, year, received] of [
        [ana, 2025, '2025-02-10'],
        [ben, 2026, '2026-03-01'],
        [cy, 2025, '2025-01-05'],
        [ana, 2026, '2026-01-15'],
      ] as const) {
        await client.recordIndependenceAffirmation({ staffId: person.id, year, receivedOn: day(received), note: 'signed form' });
      }
      const people = new Set([ana.id, ben.id, cy.id]);
      const shown = (list: { year: number; receivedOn: Date }[]) =>
        list.map((a) => `${a.year} ${a.receivedOn.toISOString().slice(0, 10)}`);

      const all = shown(await affirmationsOf(client, people));
      const of2025 = shown(await affirmationsOf(client, people, 2025));

      if (kind === 'database') {
        expect(all).toEqual(['2026 2026-01-15', '2026 2026-03-01', '2025 2025-01-05', '2025 2025-02-10']);
        expect(of2025).toEqual(['2025 2025-01-05', '2025 2025-02-10']);
      } else {
        expect(all).toEqual(['2025 2025-02-10', '2026 2026-03-01', '2025 2025-01-05', '2026 2026-01-15']);
        expect(of2025).toEqual(['2025 2025-02-10', '2025 2025-01-05']);
      }
      expect(await affirmationsOf(client, people, 2024)).toEqual([]);
    },
  );

  it('deletes one affirmation by id', async () => {
    const client = targets.client(kind);
    const ana = await newPerson(client);
    const gone = await client.recordIndependenceAffirmation({ staffId: ana.id, year: 2025, receivedOn: day('2025-01-12') });
    const kept = await client.recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });

    await client.deleteIndependenceAffirmation(gone.id);

    expect(await affirmationsOf(client, new Set([ana.id]))).toEqual([kept]);
  });
});

describe.each(clientKinds)('independence assessments on the %s client', (kind: ClientKind) => {
  const newAssessment = async (client: DataClient) => client.createIndependenceAssessment((await newEngagement(client)).id);

  it('creates a draft with every threat absent, in the fixed key order, and equal stamps', async () => {
    const client = targets.client(kind);
    const engagement = await newEngagement(client);

    const assessment = await client.createIndependenceAssessment(engagement.id);

    expect(assessment.id).toMatch(prefixedId('ind'));
    expect(assessment).toEqual({
      id: assessment.id,
      tenantId: 'tnt_local',
      auditId: engagement.id,
      status: 'Draft',
      determination: null,
      notes: null,
      performedBy: null,
      performedAt: null,
      threats: freshThreats(),
      createdAt: assessment.createdAt,
      updatedAt: assessment.createdAt,
    });
    expect(Object.keys(assessment.threats)).toEqual([...threatKeys]);
    expect(await client.listIndependence(engagement.id)).toEqual([assessment]);
  });

  it('lists one engagement’s assessments, or all, oldest first', async () => {
    const client = targets.client(kind);
    const [first, second] = [await newEngagement(client), await newEngagement(client)];
    const created: string[] = [];
    let minute = 10;
    for (const engagement of [second, first, second]) {
      freezeClock(`2026-03-10T09:${minute++}:00.000Z`);
      created.push((await client.createIndependenceAssessment(engagement.id)).id);
    }
    const mine = new Set(created);

    expect((await client.listIndependence()).filter((a) => mine.has(a.id)).map((a) => a.id)).toEqual(created);
    expect((await client.listIndependence(second.id)).map((a) => a.id)).toEqual([created[0], created[2]]);
  });

  describe('updateIndependence', () => {
    it.each<[string, IndependencePatch, Partial<IndependenceAssessment>]>([
      ['a cleared determination', { determination: null }, { determination: null }],
      ['notes only (the determination stays)', { notes: 'revised' }, { notes: 'revised' }],
      ['cleared notes', { notes: null }, { notes: null }],
      ['a status only', { status: 'Reassessed' }, { status: 'Reassessed' }],
      ['nothing (an empty patch)', {}, {}],
    ])('merges %s with the stored assessment', async (_, patch, changes) => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);
      const before = await client.updateIndependence(assessment.id, { determination: 'IndependentWithSafeguards', notes: 'kept' });

      const updated = await client.updateIndependence(assessment.id, patch);

      expect(updated).toEqual({ ...before, ...changes, updatedAt: updated.updatedAt });
      expect(await listedAssessment(client, assessment.id)).toEqual(updated);
    });

    it('stamps performedAt with the user’s local day on the first completion only, and updatedAt every time', async () => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);

      // 19:00 on 3 March in California is already 4 March in UTC.
      freezeClock('2026-03-04T03:00:00.000Z', 'America/Los_Angeles');
      const completed = await client.updateIndependence(assessment.id, { status: 'Completed', determination: 'Independent' });
      expect(completed.performedAt).toEqual(day('2026-03-03'));

      freezeClock('2026-04-09T15:00:00.000Z');
      const reopened = await client.updateIndependence(assessment.id, { status: 'Reassessed' });
      const again = await client.updateIndependence(assessment.id, { status: 'Completed' });

      expect(reopened.performedAt).toEqual(day('2026-03-03'));
      expect(again).toMatchObject({ status: 'Completed', performedAt: day('2026-03-03') });
      expect(again.updatedAt.toISOString()).toBe('2026-04-09T15:00:00.000Z');
      expect(await listedAssessment(client, assessment.id)).toEqual(again);
    });

    it.each<[string, IndependencePatch, string]>([
      ['a status outside the set', { status: 'Done' as never }, 'status'],
      ['a determination outside the set', { determination: 'Maybe' as never }, 'determination'],
    ])('refuses %s and changes nothing', async (_, patch, field) => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);

      const failure = await failureOf(client.updateIndependence(assessment.id, patch));

      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await listedAssessment(client, assessment.id)).toEqual(assessment);
    });
  });

  describe('updateIndependenceThreat', () => {
    it.each([
      ['Completed', 'Reassessed'],
      ['Draft', 'Draft'],
      ['Reassessed', 'Reassessed'],
    ] as const)('a threat change on a %s assessment leaves it %s', async (status, expected) => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);
      if (status !== 'Draft') await client.updateIndependence(assessment.id, { status });

      const updated = await client.updateIndependenceThreat(assessment.id, 'Familiarity', { isPresent: true, safeguards: 'rotation' });

      expect(updated.status).toBe(expected);
      expect(updated.threats.Familiarity).toEqual({ isPresent: true, safeguards: 'rotation' });
      expect(await listedAssessment(client, assessment.id)).toEqual(updated);
    });

    it('replaces one entry in place, keeps the others and the key order, and stores a left-out safeguard as null', async () => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);

      await client.updateIndependenceThreat(assessment.id, 'Structural', { isPresent: true, safeguards: 'reports to the board' });
      const updated = await client.updateIndependenceThreat(assessment.id, 'SelfInterest', { isPresent: true });

      expect(updated.threats).toEqual({
        ...freshThreats(),
        SelfInterest: { isPresent: true, safeguards: null },
        Structural: { isPresent: true, safeguards: 'reports to the board' },
      });
      expect(Object.keys(updated.threats)).toEqual([...threatKeys]);
      expect(await listedAssessment(client, assessment.id)).toEqual(updated);
    });

    it.each([
      ['exactly 5000 characters is stored', 5000, true],
      ['5001 characters is refused and nothing changes', 5001, false],
    ])('a safeguard of %s', async (_, length, accepted) => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);
      const completed = await client.updateIndependence(assessment.id, { status: 'Completed' });
      const safeguards = 'é'.repeat(length);

      const attempt = client.updateIndependenceThreat(assessment.id, 'Bias', { isPresent: true, safeguards });

      if (accepted) {
        expect((await attempt).threats.Bias.safeguards).toBe(safeguards);
      } else {
        await expect(attempt).rejects.toBeInstanceOf(ValidationError);
        expect(await listedAssessment(client, assessment.id)).toEqual(completed);
      }
    });

    it('refuses a key outside the seven and changes nothing', async () => {
      const client = targets.client(kind);
      const assessment = await newAssessment(client);
      await expect(
        client.updateIndependenceThreat(assessment.id, 'Advocacy' as ThreatKey, { isPresent: true }),
      ).rejects.toBeInstanceOf(ValidationError);
      expect(await listedAssessment(client, assessment.id)).toEqual(assessment);
    });
  });
});

// Every operation here given an id no record has, in one table: an update
// fails with the not-found message, a removal does nothing and says nothing,
// and a record naming a parent that does not exist is refused. Whichever it
// is, the records are as they were.
const unknownIds: UnknownIdCase[] = [
  unknownIdCase(
    'updateEngagement of an unknown engagement',
    (c) => c.updateEngagement('eng_missing', { title: 'x' }),
    { fails: 'engagement eng_missing not found' },
    (c) => c.listEngagements(),
  ),
  unknownIdCase('deleteEngagement of an unknown engagement', (c) => c.deleteEngagement('eng_missing'), 'quietly', (c) =>
    c.listEngagements(),
  ),
  unknownIdCase(
    'assignEngagementStaff to an unknown engagement',
    async (c) => c.assignEngagementStaff({ engagementId: 'eng_missing', staffId: (await newPerson(c)).id }),
    { fails: FOREIGN_KEY },
    (c) => c.listEngagementStaff(),
  ),
  unknownIdCase(
    'assignEngagementStaff of an unknown staff member',
    async (c) => c.assignEngagementStaff({ engagementId: (await newEngagement(c)).id, staffId: 'stf_missing' }),
    { fails: FOREIGN_KEY },
    (c) => c.listEngagementStaff(),
  ),
  unknownIdCase(
    'updateEngagementStaff of an unknown assignment',
    (c) => c.updateEngagementStaff('est_missing', { note: 'x' }),
    { fails: 'engagement staffing est_missing not found' },
    (c) => c.listEngagementStaff(),
  ),
  unknownIdCase('removeEngagementStaff of an unknown assignment', (c) => c.removeEngagementStaff('est_missing'), 'quietly', (c) =>
    c.listEngagementStaff(),
  ),
  unknownIdCase(
    'recordIndependenceAffirmation of an unknown staff member',
    (c) => c.recordIndependenceAffirmation({ staffId: 'stf_missing', year: 2026, receivedOn: day('2026-01-12') }),
    { fails: FOREIGN_KEY },
    (c) => c.listIndependenceAffirmations(),
  ),
  unknownIdCase(
    'deleteIndependenceAffirmation of an unknown affirmation',
    (c) => c.deleteIndependenceAffirmation('aff_missing'),
    'quietly',
    (c) => c.listIndependenceAffirmations(),
  ),
  unknownIdCase(
    'createIndependenceAssessment of an unknown engagement',
    (c) => c.createIndependenceAssessment('eng_missing'),
    { fails: FOREIGN_KEY },
    (c) => c.listIndependence(),
  ),
  unknownIdCase(
    'updateIndependence of an unknown assessment',
    (c) => c.updateIndependence('ind_missing', { notes: 'x' }),
    { fails: 'independence assessment ind_missing not found' },
    (c) => c.listIndependence(),
  ),
  unknownIdCase(
    'updateIndependenceThreat of an unknown assessment',
    (c) => c.updateIndependenceThreat('ind_missing', 'Bias', { isPresent: false }),
    { fails: 'independence assessment ind_missing not found' },
    (c) => c.listIndependence(),
  ),
];

describe.each(clientKinds)('an id no record has, on the %s client', (kind: ClientKind) => {
  it.each(unknownIds)('%s', async (...row) => {
    await expectUnknownIdCase(targets.client(kind), row);
  });
});

// The database's own side. Its cases start from empty tables, so whole-table
// reads show exactly the rows a case wrote.
describe('engagement records in the database', () => {
  const DB = 'sqlite:tarnwick.db';
  const client = () => targets.client('database');
  const rawSelect = async <Row = Record<string, unknown>>(query: string, values: unknown[] = []) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    return (await targets.host().invoke(hostCommands.select, { db: DB, query, values })) as Row[];
  };
  const rawExecute = async (query: string, values: unknown[] = []) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
  };
  const storedThreatsJson = async (id: string) =>
    (await rawSelect<{ threats_json: string }>('SELECT threats_json FROM independence_assessment WHERE id = $1', [id]))[0]!
      .threats_json;
  const FRESH_THREATS_JSON =
    '{"SelfInterest":{"isPresent":false,"safeguards":null},"SelfReview":{"isPresent":false,"safeguards":null},' +
    '"Bias":{"isPresent":false,"safeguards":null},"Familiarity":{"isPresent":false,"safeguards":null},' +
    '"UndueInfluence":{"isPresent":false,"safeguards":null},"ManagementParticipation":{"isPresent":false,"safeguards":null},' +
    '"Structural":{"isPresent":false,"safeguards":null}}';

  beforeEach(async () => {
    for (const table of ['finding', 'qc_inspection', 'engagement', 'staff']) await rawExecute(`DELETE FROM ${table}`);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it('keeps an engagement a finding was added to between the test for findings and the delete', async () => {
    const engagement = await newEngagement(client());
    const racing = engagementOperations(
      new Database({
        ...sql,
        async execute(db, query, values) {
          if (/^DELETE FROM engagement/.test(query)) {
            await rawExecute(
              "INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, category, identified_at, framework, created_at, updated_at) " +
                "VALUES ('fnd_race', 'tnt_local', $1, 'F-901', 'Raced', 'High', 'Open', 'Compliance', '2026-05-01T00:00:00.000Z', 'GAGAS', '2026-05-01T00:00:00.000Z', '2026-05-01T00:00:00.000Z')",
              [engagement.id],
            );
          }
          return sql.execute(db, query, values);
        },
      }),
    );
    await expect(racing.deleteEngagement(engagement.id)).rejects.toThrow(FINDINGS);
    expect(await rawSelect('SELECT id FROM engagement')).toEqual([{ id: engagement.id }]);
  });

  describe('stored text', () => {
    it.each([
      ['without entity or status', { title: 'Fleet', category: 'FinancialAudit' as const, year: 2026 }, { entity: null, status: 'Planned' }],
      [
        'with entity and status',
        { title: 'Fleet', entity: 'Public Works', category: 'NonGagasEngagement' as const, status: 'Active' as const, year: 2025 },
        { entity: 'Public Works', status: 'Active' },
      ],
    ])('an engagement created %s is one row, NULL where nothing was given', async (_, input, stored) => {
      const engagement = await client().createEngagement(input);
      expect(await rawSelect('SELECT * FROM engagement')).toEqual([
        { id: engagement.id, tenant_id: 'tnt_local', title: 'Fleet', category: input.category, year: input.year, ...stored },
      ]);
    });

    it.each<[string, EngagementPatch, Record<string, unknown>]>([
      ['entity cleared', { entity: null }, { entity: null }],
      ['title and status', { title: 'Fleet II', status: 'Closed' }, { title: 'Fleet II', status: 'Closed' }],
      ['category and year', { category: 'AttestationEngagement', year: 2027 }, { category: 'AttestationEngagement', year: 2027 }],
      ['nothing', {}, {}],
    ])('an engagement update of %s changes only those columns', async (_, patch, stored) => {
      const engagement = await client().createEngagement({ title: 'Fleet', entity: 'Public Works', category: 'FinancialAudit', year: 2026 });
      const before = (await rawSelect('SELECT * FROM engagement'))[0]!;
      await client().updateEngagement(engagement.id, patch);
      expect(await rawSelect('SELECT * FROM engagement')).toEqual([{ ...before, ...stored }]);
    });

    it('an assignment stores the role or NULL, no statement or note yet, and a 24-character created_at', async () => {
      const engagement = await newEngagement(client());
      const [ana, ben] = [await newPerson(client()), await newPerson(client())];
      await client().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' });
      await client().assignEngagementStaff({ engagementId: engagement.id, staffId: ben.id });
      const rows = await rawSelect<Record<string, unknown>>('SELECT * FROM engagement_staff ORDER BY role');
      expect(rows.map(({ role, signed_on, note }) => ({ role, signed_on, note }))).toEqual([
        { role: null, signed_on: null, note: null },
        { role: 'Lead', signed_on: null, note: null },
      ]);
      expect(rows.every((row) => String(row.created_at).length === 24)).toBe(true);
    });

    it.each<[string, EngagementStaffingPatch, Record<string, unknown>]>([
      ['a received statement', { signedOn: day('2026-03-10') }, { signed_on: '2026-03-10T00:00:00.000Z' }],
      ['a statement outstanding again', { signedOn: null }, { signed_on: null }],
      ['role and note', { role: 'Reviewer', note: 'paper copy' }, { role: 'Reviewer', note: 'paper copy' }],
      ['a cleared role', { role: null }, { role: null }],
      ['nothing', {}, {}],
    ])('an assignment update of %s changes only those columns', async (_, patch, stored) => {
      const engagement = await newEngagement(client());
      const ana = await newPerson(client());
      const assignment = await client().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' });
      await rawExecute("UPDATE engagement_staff SET signed_on = '2026-01-02T00:00:00.000Z', note = 'n'");
      const before = (await rawSelect('SELECT * FROM engagement_staff'))[0]!;
      await client().updateEngagementStaff(assignment.id, patch);
      expect(await rawSelect('SELECT * FROM engagement_staff')).toEqual([{ ...before, ...stored }]);
    });

    it('an affirmation stores its year, the receipt day at UTC midnight, a NULL note and a 24-character created_at', async () => {
      const ana = await newPerson(client());
      await client().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });
      const [row] = await rawSelect<Record<string, unknown>>('SELECT * FROM independence_affirmation');
      expect(row).toMatchObject({ year: 2026, received_on: '2026-01-12T00:00:00.000Z', note: null });
      expect(String(row!.created_at)).toHaveLength(24);
    });

    it('a new assessment stores its threats as compact JSON in key order', async () => {
      const engagement = await newEngagement(client());
      const assessment = await client().createIndependenceAssessment(engagement.id);
      expect(await storedThreatsJson(assessment.id)).toBe(FRESH_THREATS_JSON);
    });

    it('a threat change writes the whole object again as compact JSON in key order', async () => {
      const engagement = await newEngagement(client());
      const assessment = await client().createIndependenceAssessment(engagement.id);
      await client().updateIndependenceThreat(assessment.id, 'Structural', { isPresent: true, safeguards: 'reports to the board' });
      await client().updateIndependenceThreat(assessment.id, 'SelfInterest', { isPresent: true });
      expect(await storedThreatsJson(assessment.id)).toBe(
        FRESH_THREATS_JSON.replace('"SelfInterest":{"isPresent":false', '"SelfInterest":{"isPresent":true').replace(
          '"Structural":{"isPresent":false,"safeguards":null}',
          '"Structural":{"isPresent":true,"safeguards":"reports to the board"}',
        ),
      );
    });

    it('the first completion stores performed_at as the user’s local day at UTC midnight', async () => {
      const engagement = await newEngagement(client());
      const assessment = await client().createIndependenceAssessment(engagement.id);
      // 19:00 on 3 March in California is already 4 March in UTC.
      freezeClock('2026-03-04T03:00:00.000Z', 'America/Los_Angeles');
      await client().updateIndependence(assessment.id, { status: 'Completed', determination: 'Independent' });
      expect(await rawSelect('SELECT performed_at FROM independence_assessment')).toEqual([
        { performed_at: '2026-03-03T00:00:00.000Z' },
      ]);
    });
  });

  describe('the bridge error behind a friendly message', () => {
    it('a second assignment of one person keeps the UNIQUE failure as its cause', async () => {
      const engagement = await newEngagement(client());
      const ana = await newPerson(client());
      await client().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id });
      const failure = await failureOf(client().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' }));
      expect(failure.message).toBe('this person is already assigned to this engagement');
      expect(String((failure.cause as Error).message)).toMatch(/UNIQUE/);
    });

    it('a second affirmation for one year keeps the UNIQUE failure as its cause', async () => {
      const ana = await newPerson(client());
      await client().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });
      const failure = await failureOf(
        client().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-02-01'), note: 'again' }),
      );
      expect(failure.message).toBe('an affirmation for 2026 is already recorded for this staff member');
      expect(String((failure.cause as Error).message)).toMatch(/UNIQUE/);
    });
  });

  describe('reading stored rows', () => {
    it.each([
      ['just before New Year', '2026-12-31T23:30:00.000Z', 2026],
      // Still 31 December on a clock in California: the year is the UTC one.
      ['just after New Year UTC', '2027-01-01T00:30:00.000Z', 2027],
    ])('reads a stored NULL year as the current UTC year %s', async (_, instant, year) => {
      const engagement = await newEngagement(client());
      await rawExecute('UPDATE engagement SET year = NULL WHERE id = $1', [engagement.id]);
      freezeClock(instant, 'America/Los_Angeles');
      expect((await client().listEngagements())[0]!.year).toBe(year);
    });

    const withBias = (entry: string) => FRESH_THREATS_JSON.replace('"Bias":{"isPresent":false,"safeguards":null}', `"Bias":${entry}`);

    it.each([
      ['a missing threat key', 'threats_json', FRESH_THREATS_JSON.replace(',"Bias":{"isPresent":false,"safeguards":null}', ''), 'Bias'],
      ['a non-boolean isPresent', 'threats_json', withBias('{"isPresent":"yes","safeguards":null}'), 'Bias.isPresent'],
      ['an over-long safeguard', 'threats_json', withBias(`{"isPresent":true,"safeguards":"${'x'.repeat(5001)}"}`), 'Bias.safeguards'],
      ['threats that are a list', 'threats_json', '[]', 'threats'],
      ['a status outside the set', 'status', 'Done', 'status'],
      ['a determination outside the set', 'determination', 'Maybe', 'determination'],
      ['an unreadable performed_at', 'performed_at', 'soon', 'performedAt'],
    ])('one assessment with %s fails the whole list', async (_, column, value, field) => {
      const engagement = await newEngagement(client());
      await client().createIndependenceAssessment(engagement.id);
      const bad = await client().createIndependenceAssessment(engagement.id);
      await rawExecute(`UPDATE independence_assessment SET ${column} = $1 WHERE id = $2`, [value, bad.id]);

      const failure = await failureOf(client().listIndependence());
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
    });

    it.each([
      ['a threat entry without safeguards', 'threats_json', withBias('{"isPresent":true}'), { threats: { Bias: { isPresent: true, safeguards: null } } }],
      ['an empty performed_at', 'performed_at', '', { performedAt: null }],
    ])('reads %s as having none', async (_, column, value, expected) => {
      const engagement = await newEngagement(client());
      const assessment = await client().createIndependenceAssessment(engagement.id);
      await rawExecute(`UPDATE independence_assessment SET ${column} = $1 WHERE id = $2`, [value, assessment.id]);
      expect((await client().listIndependence())[0]).toMatchObject(expected);
    });

    it.each([
      ['unreadable JSON', '{', 1],
      ['empty text', '', 0],
    ])('threats_json holding %s reads as every threat absent with %i warning(s)', async (_, text, warnings) => {
      const engagement = await newEngagement(client());
      const assessment = await client().createIndependenceAssessment(engagement.id);
      await rawExecute('UPDATE independence_assessment SET threats_json = $1', [text]);
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});

      const [read] = await client().listIndependence();

      expect(read!.threats).toEqual(JSON.parse(FRESH_THREATS_JSON));
      expect(warn).toHaveBeenCalledTimes(warnings);
      if (warnings) {
        expect(warn).toHaveBeenCalledWith(`corrupt JSON in independence ${assessment.id} threats_json; showing a safe default for that row`);
      }
      expect(await storedThreatsJson(assessment.id)).toBe(text);
    });

    it('drops keys beyond the seven, and a later threat change writes only the seven', async () => {
      const engagement = await newEngagement(client());
      const assessment = await client().createIndependenceAssessment(engagement.id);
      const withExtra = FRESH_THREATS_JSON.replace(/}$/, ',"Advocacy":{"isPresent":true,"safeguards":null}}');
      await rawExecute('UPDATE independence_assessment SET threats_json = $1', [withExtra]);

      const [read] = await client().listIndependence();
      expect(Object.keys(read!.threats)).toEqual([...threatKeys]);

      await client().updateIndependenceThreat(assessment.id, 'Bias', { isPresent: false, safeguards: null });
      expect(await storedThreatsJson(assessment.id)).toBe(FRESH_THREATS_JSON);
    });
  });
});
