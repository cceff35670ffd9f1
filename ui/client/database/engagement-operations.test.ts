import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import { ValidationError } from '../conventions/validation';
import { threatKeys, type EngagementCategory, type ThreatKey } from '../conventions/value-sets';
import {
  frameworkForCategory,
  isGagasCategory,
  type EngagementPatch,
  type EngagementStaffingPatch,
  type IndependencePatch,
} from '../records/engagements';
import { Database } from './database';
import { engagementOperations } from './engagement-operations';
import { staffOperations } from './staff-operations';
import { hostCommands } from '../host-commands';

const DB = 'sqlite:tarnwick.db';
const host = useDevhost({ load: true });

const rawSelect = <Row = Record<string, unknown>>(query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.select, { db: DB, query, values }) as Promise<Row[]>;
const rawExecute = (query: string, values: unknown[] = []) => host.invoke(hostCommands.execute, { db: DB, query, values });

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

/** The error an operation fails with; an operation that succeeds fails the test. */
async function failureOf(attempt: Promise<unknown>): Promise<Error> {
  try {
    await attempt;
  } catch (error) {
    return error as Error;
  }
  throw new Error('expected the operation to fail');
}
const ops = () => engagementOperations(new Database());
const staffOps = () => staffOperations(new Database());

const FRESH_THREATS_JSON =
  '{"SelfInterest":{"isPresent":false,"safeguards":null},"SelfReview":{"isPresent":false,"safeguards":null},' +
  '"Bias":{"isPresent":false,"safeguards":null},"Familiarity":{"isPresent":false,"safeguards":null},' +
  '"UndueInfluence":{"isPresent":false,"safeguards":null},"ManagementParticipation":{"isPresent":false,"safeguards":null},' +
  '"Structural":{"isPresent":false,"safeguards":null}}';

const originalTimeZone = process.env.TZ;

beforeEach(async () => {
  for (const table of ['finding', 'qc_inspection', 'engagement', 'staff']) await rawExecute(`DELETE FROM ${table}`);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  if (originalTimeZone === undefined) delete process.env.TZ;
  else process.env.TZ = originalTimeZone;
});

/** Clock frozen at an instant, optionally seen from a time zone west of UTC. */
function freezeClock(instant: string, timeZone?: string) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
  if (timeZone) process.env.TZ = timeZone;
}

const newEngagement = (title = 'Payroll audit', category: EngagementCategory = 'PerformanceAudit') =>
  ops().createEngagement({ title, category, year: 2026 });
const newPerson = (displayName = 'Ana Ortiz') =>
  staffOps().createStaff({ email: `${displayName.replace(/\W/g, '')}@example.org`, displayName, roles: ['Staff'] });

// Findings and inspections belong to other areas of the client; their rows are written directly.
async function insertFinding(engagementId: string, id = 'fnd_raw') {
  await rawExecute(
    'INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, framework, ' +
      'created_at, updated_at) ' +
      "VALUES ($1, 'tnt_local', $2, 'F-001', 'Late reconciliations', 'Medium', 'Open', $3, 'GAGAS', $3, $3)",
    [id, engagementId, '2026-02-01T00:00:00.000Z'],
  );
}
async function insertInspection(engagementId: string, id = 'insp_raw') {
  await rawExecute(
    'INSERT INTO qc_inspection (id, tenant_id, audit_id, inspection_date, inspector_name, created_at, updated_at) ' +
      "VALUES ($1, 'tnt_local', $2, $3, 'R. Reviewer', $3, $3)",
    [id, engagementId, '2026-02-01T00:00:00.000Z'],
  );
}

describe('GAGAS categories', () => {
  it.each([
    ['PerformanceAudit', true, 'GAGAS'],
    ['FinancialAudit', true, 'GAGAS'],
    ['AttestationEngagement', true, 'GAGAS'],
    ['NonGagasEngagement', false, 'IIA'],
    ['performanceaudit', false, 'IIA'],
    ['', false, 'IIA'],
  ])('%j is GAGAS: %s, framework %s', (category, gagas, framework) => {
    expect(isGagasCategory(category)).toBe(gagas);
    expect(frameworkForCategory(category)).toBe(framework);
  });
});

describe('Engagement', () => {
  it.each([
    ['without entity or status', { title: 'Fleet', category: 'FinancialAudit' as const, year: 2026 }, { status: 'Planned' }, {
      entity: null,
      status: 'Planned',
    }],
    [
      'with entity and status',
      { title: 'Fleet', entity: 'Public Works', category: 'NonGagasEngagement' as const, status: 'Active' as const, year: 2025 },
      { entity: 'Public Works', status: 'Active' },
      { entity: 'Public Works', status: 'Active' },
    ],
  ])('creates one %s and returns the record it built', async (_, input, expected, stored) => {
    const engagement = await ops().createEngagement(input);

    expect(engagement.id).toMatch(/^eng_[0-9a-f-]{36}$/);
    expect(engagement).toEqual({ id: engagement.id, tenantId: 'tnt_local', ...input, ...expected });
    expect(await rawSelect('SELECT * FROM engagement')).toEqual([
      { id: engagement.id, tenant_id: 'tnt_local', title: 'Fleet', category: input.category, year: input.year, ...stored },
    ]);
    expect(await ops().listEngagements()).toEqual([engagement]);
  });

  it('leaves entity absent, not null, when none is stored', async () => {
    await newEngagement();
    const [engagement] = await ops().listEngagements();
    expect(engagement).not.toHaveProperty('entity');
  });

  it('lists by title in byte order', async () => {
    for (const title of ['beta review', 'Alpha', 'Zoning', 'alpha']) await newEngagement(title);
    expect((await ops().listEngagements()).map((e) => e.title)).toEqual(['Alpha', 'Zoning', 'alpha', 'beta review']);
  });

  it.each([
    ['just before New Year', '2026-12-31T23:30:00.000Z', 2026],
    // Still 31 December on a clock in California: the year is the UTC one.
    ['just after New Year UTC', '2027-01-01T00:30:00.000Z', 2027],
  ])('reads a stored NULL year as the current UTC year %s', async (_, instant, year) => {
    const engagement = await newEngagement();
    await rawExecute('UPDATE engagement SET year = NULL WHERE id = $1', [engagement.id]);
    freezeClock(instant, 'America/Los_Angeles');

    expect((await ops().listEngagements())[0]!.year).toBe(year);
  });

  describe('updateEngagement', () => {
    it.each<[string, EngagementPatch, Record<string, unknown>]>([
      ['entity cleared', { entity: null }, { entity: null }],
      ['title and status', { title: 'Fleet II', status: 'Closed' }, { title: 'Fleet II', status: 'Closed' }],
      ['category and year', { category: 'AttestationEngagement', year: 2027 }, { category: 'AttestationEngagement', year: 2027 }],
      ['nothing', {}, {}],
    ])('writes %s and returns the engagement read back', async (_, patch, stored) => {
      const engagement = await ops().createEngagement({ title: 'Fleet', entity: 'Public Works', category: 'FinancialAudit', year: 2026 });
      const before = (await rawSelect('SELECT * FROM engagement'))[0]!;

      const updated = await ops().updateEngagement(engagement.id, patch);

      expect(await rawSelect('SELECT * FROM engagement')).toEqual([{ ...before, ...stored }]);
      expect(updated).toEqual((await ops().listEngagements())[0]);
      if (patch.entity === null) expect(updated).not.toHaveProperty('entity');
    });

    it('fails with the not-found message for an unknown id', async () => {
      await expect(ops().updateEngagement('eng_missing', { title: 'x' })).rejects.toThrow('engagement eng_missing not found');
    });
  });

  describe('deleteEngagement', () => {
    const FINDINGS = 'this engagement has findings — delete them first';
    const INSPECTIONS = 'this engagement has QC inspections — delete them on the Monitoring screen first';

    /** An engagement with a two-person team and an assessment, and a bystander that must survive. */
    async function fixture() {
      const engagement = await newEngagement('Target');
      const bystander = await newEngagement('Bystander');
      const [ana, ben] = [await newPerson('Ana'), await newPerson('Ben')];
      for (const target of [engagement, bystander]) {
        await ops().assignEngagementStaff({ engagementId: target.id, staffId: ana.id });
        await ops().assignEngagementStaff({ engagementId: target.id, staffId: ben.id });
        await ops().createIndependenceAssessment(target.id);
      }
      return { engagement, bystander };
    }

    it.each([
      ['findings', true, false, FINDINGS],
      ['QC inspections', false, true, INSPECTIONS],
      ['both (findings reported first)', true, true, FINDINGS],
    ])('is refused while the engagement has %s, and deletes nothing', async (_, finding, inspection, message) => {
      const { engagement } = await fixture();
      if (finding) await insertFinding(engagement.id);
      if (inspection) await insertInspection(engagement.id);

      await expect(ops().deleteEngagement(engagement.id)).rejects.toThrow(message);

      expect(await ops().listEngagements()).toHaveLength(2);
      expect(await ops().listEngagementStaff(engagement.id)).toHaveLength(2);
      expect(await ops().listIndependence(engagement.id)).toHaveLength(1);
    });

    it('once the finding is gone, removes the engagement with its team and assessment only', async () => {
      const { engagement, bystander } = await fixture();
      await insertFinding(engagement.id);
      await expect(ops().deleteEngagement(engagement.id)).rejects.toThrow(FINDINGS);
      await rawExecute('DELETE FROM finding');

      await ops().deleteEngagement(engagement.id);

      expect((await ops().listEngagements()).map((e) => e.id)).toEqual([bystander.id]);
      expect((await ops().listEngagementStaff()).map((row) => row.engagementId)).toEqual([bystander.id, bystander.id]);
      expect((await ops().listIndependence()).map((a) => a.auditId)).toEqual([bystander.id]);
      expect(await staffOps().listStaff()).toHaveLength(2);
    });

    it('succeeds silently for an unknown id', async () => {
      await expect(ops().deleteEngagement('eng_missing')).resolves.toBeUndefined();
    });
  });
});

describe('EngagementStaffing', () => {
  it('assigns with no statement or note yet, and stores the role or NULL', async () => {
    const engagement = await newEngagement();
    const [ana, ben] = [await newPerson('Ana'), await newPerson('Ben')];

    const lead = await ops().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' });
    const plain = await ops().assignEngagementStaff({ engagementId: engagement.id, staffId: ben.id });

    expect(lead.id).toMatch(/^est_[0-9a-f-]{36}$/);
    expect(lead).toEqual({
      id: lead.id,
      tenantId: 'tnt_local',
      engagementId: engagement.id,
      staffId: ana.id,
      role: 'Lead',
      signedOn: null,
      note: null,
    });
    expect(plain.role).toBeNull();
    const rows = await rawSelect<Record<string, unknown>>('SELECT * FROM engagement_staff ORDER BY role');
    expect(rows.map(({ role, signed_on, note }) => ({ role, signed_on, note }))).toEqual([
      { role: null, signed_on: null, note: null },
      { role: 'Lead', signed_on: null, note: null },
    ]);
    expect(rows.every((row) => String(row.created_at).length === 24)).toBe(true);
  });

  it('turns a second assignment of one person into the friendly message, keeping the bridge error as cause', async () => {
    const [first, second] = [await newEngagement('First'), await newEngagement('Second')];
    const ana = await newPerson();
    await ops().assignEngagementStaff({ engagementId: first.id, staffId: ana.id });

    const failure = await failureOf(ops().assignEngagementStaff({ engagementId: first.id, staffId: ana.id, role: 'Lead' }));
    expect(failure.message).toBe('this person is already assigned to this engagement');
    expect(String((failure.cause as Error).message)).toMatch(/UNIQUE/);

    await ops().assignEngagementStaff({ engagementId: second.id, staffId: ana.id });
    expect(await ops().listEngagementStaff()).toHaveLength(2);
  });

  it.each([
    ['engagement', { engagementId: 'eng_missing' }],
    ['staff member', { staffId: 'stf_missing' }],
  ])('passes the foreign-key error through for an unknown %s', async (_, missing) => {
    const engagement = await newEngagement();
    const ana = await newPerson();
    await expect(ops().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, ...missing })).rejects.toThrow(
      'FOREIGN KEY constraint failed',
    );
  });

  it('lists one engagement’s team, or every team, in assignment order', async () => {
    const [first, second] = [await newEngagement('First'), await newEngagement('Second')];
    const people = [await newPerson('Cy'), await newPerson('Ana'), await newPerson('Ben')];
    const assigned: string[] = [];
    let minute = 10;
    for (const [engagement, person] of [
      [first, people[0]!],
      [second, people[1]!],
      [first, people[2]!],
      [first, people[1]!],
    ] as const) {
      freezeClock(`2026-03-10T09:${minute++}:00.000Z`);
      assigned.push((await ops().assignEngagementStaff({ engagementId: engagement.id, staffId: person.id })).id);
    }

    expect((await ops().listEngagementStaff()).map((row) => row.id)).toEqual(assigned);
    expect((await ops().listEngagementStaff(first.id)).map((row) => row.id)).toEqual([assigned[0], assigned[2], assigned[3]]);
    expect(await ops().listEngagementStaff('eng_missing')).toEqual([]);
  });

  describe('updateEngagementStaff', () => {
    it.each<[string, EngagementStaffingPatch, Record<string, unknown>]>([
      ['a received statement', { signedOn: day('2026-03-10') }, { signed_on: '2026-03-10T00:00:00.000Z' }],
      ['a statement outstanding again', { signedOn: null }, { signed_on: null }],
      ['role and note', { role: 'Reviewer', note: 'paper copy' }, { role: 'Reviewer', note: 'paper copy' }],
      ['a cleared role', { role: null }, { role: null }],
      ['nothing', {}, {}],
    ])('writes %s and returns the row read back', async (_, patch, stored) => {
      const engagement = await newEngagement();
      const ana = await newPerson();
      const assignment = await ops().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id, role: 'Lead' });
      await rawExecute("UPDATE engagement_staff SET signed_on = '2026-01-02T00:00:00.000Z', note = 'n'");
      const before = (await rawSelect('SELECT * FROM engagement_staff'))[0]!;

      const updated = await ops().updateEngagementStaff(assignment.id, patch);

      expect(await rawSelect('SELECT * FROM engagement_staff')).toEqual([{ ...before, ...stored }]);
      expect(updated).toEqual((await ops().listEngagementStaff())[0]);
    });

    it('fails with the not-found message for an unknown id', async () => {
      await expect(ops().updateEngagementStaff('est_missing', { note: 'x' })).rejects.toThrow(
        'engagement staffing est_missing not found',
      );
    });
  });

  it('removes one assignment by id', async () => {
    const engagement = await newEngagement();
    const [ana, ben] = [await newPerson('Ana'), await newPerson('Ben')];
    const gone = await ops().assignEngagementStaff({ engagementId: engagement.id, staffId: ana.id });
    const kept = await ops().assignEngagementStaff({ engagementId: engagement.id, staffId: ben.id });

    await ops().removeEngagementStaff(gone.id);
    await ops().removeEngagementStaff('est_missing');

    expect(await ops().listEngagementStaff()).toEqual([kept]);
  });
});

describe('IndependenceAffirmation', () => {
  it('records receipt and returns the record it built', async () => {
    const ana = await newPerson();
    const affirmation = await ops().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });

    expect(affirmation.id).toMatch(/^aff_[0-9a-f-]{36}$/);
    expect(affirmation).toEqual({
      id: affirmation.id,
      tenantId: 'tnt_local',
      staffId: ana.id,
      year: 2026,
      receivedOn: day('2026-01-12'),
      note: null,
    });
    const [row] = await rawSelect<Record<string, unknown>>('SELECT * FROM independence_affirmation');
    expect(row).toMatchObject({ year: 2026, received_on: '2026-01-12T00:00:00.000Z', note: null });
    expect(String(row!.created_at)).toHaveLength(24);
    expect(await ops().listIndependenceAffirmations()).toEqual([affirmation]);
  });

  it('refuses a second affirmation for the same year with the year in the message, and allows the next year', async () => {
    const ana = await newPerson();
    await ops().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });

    const failure = await failureOf(
      ops().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-02-01'), note: 'again' }),
    );
    expect(failure.message).toBe('an affirmation for 2026 is already recorded for this staff member');
    expect(String((failure.cause as Error).message)).toMatch(/UNIQUE/);

    await ops().recordIndependenceAffirmation({ staffId: ana.id, year: 2025, receivedOn: day('2025-01-20') });
    expect((await ops().listIndependenceAffirmations()).map((a) => a.year)).toEqual([2026, 2025]);
  });

  it('passes the foreign-key error through for an unknown person', async () => {
    await expect(
      ops().recordIndependenceAffirmation({ staffId: 'stf_missing', year: 2026, receivedOn: day('2026-01-12') }),
    ).rejects.toThrow('FOREIGN KEY constraint failed');
  });

  it('lists newest year first and the earliest receipt first within a year, or one year alone', async () => {
    const [ana, ben, cy] = [await newPerson('Ana'), await newPerson('Ben'), await newPerson('Cy')];
    for (const [person, year, received] of [
      [ana, 2025, '2025-02-10'],
      [ben, 2026, '2026-03-01'],
      [cy, 2025, '2025-01-05'],
      [ana, 2026, '2026-01-15'],
    ] as const) {
      await ops().recordIndependenceAffirmation({ staffId: person.id, year, receivedOn: day(received), note: 'signed form' });
    }
    const shown = (list: { year: number; receivedOn: Date }[]) => list.map((a) => `${a.year} ${a.receivedOn.toISOString().slice(0, 10)}`);

    expect(shown(await ops().listIndependenceAffirmations())).toEqual([
      '2026 2026-01-15',
      '2026 2026-03-01',
      '2025 2025-01-05',
      '2025 2025-02-10',
    ]);
    expect(shown(await ops().listIndependenceAffirmations(2025))).toEqual(['2025 2025-01-05', '2025 2025-02-10']);
    expect(await ops().listIndependenceAffirmations(2024)).toEqual([]);
  });

  it('deletes one affirmation by id', async () => {
    const ana = await newPerson();
    const gone = await ops().recordIndependenceAffirmation({ staffId: ana.id, year: 2025, receivedOn: day('2025-01-12') });
    const kept = await ops().recordIndependenceAffirmation({ staffId: ana.id, year: 2026, receivedOn: day('2026-01-12') });

    await ops().deleteIndependenceAffirmation(gone.id);
    await ops().deleteIndependenceAffirmation('aff_missing');

    expect(await ops().listIndependenceAffirmations()).toEqual([kept]);
  });
});

describe('IndependenceAssessment', () => {
  const storedThreatsJson = async (id: string) =>
    (await rawSelect<{ threats_json: string }>('SELECT threats_json FROM independence_assessment WHERE id = $1', [id]))[0]!
      .threats_json;

  it('creates a draft with every threat absent, stored as compact JSON in key order', async () => {
    const engagement = await newEngagement();
    const assessment = await ops().createIndependenceAssessment(engagement.id);

    expect(assessment.id).toMatch(/^ind_[0-9a-f-]{36}$/);
    expect(assessment).toMatchObject({
      tenantId: 'tnt_local',
      auditId: engagement.id,
      status: 'Draft',
      determination: null,
      notes: null,
      performedBy: null,
      performedAt: null,
    });
    expect(Object.keys(assessment.threats)).toEqual([...threatKeys]);
    expect(assessment.updatedAt).toEqual(assessment.createdAt);
    expect(await storedThreatsJson(assessment.id)).toBe(FRESH_THREATS_JSON);
  });

  it('passes the foreign-key error through for an unknown engagement', async () => {
    await expect(ops().createIndependenceAssessment('eng_missing')).rejects.toThrow('FOREIGN KEY constraint failed');
  });

  it('lists one engagement’s assessments, or all, oldest first', async () => {
    const [first, second] = [await newEngagement('First'), await newEngagement('Second')];
    const created: string[] = [];
    let minute = 10;
    for (const engagement of [second, first, second]) {
      freezeClock(`2026-03-10T09:${minute++}:00.000Z`);
      created.push((await ops().createIndependenceAssessment(engagement.id)).id);
    }

    expect((await ops().listIndependence()).map((a) => a.id)).toEqual(created);
    expect((await ops().listIndependence(second.id)).map((a) => a.id)).toEqual([created[0], created[2]]);
  });

  describe('updateIndependence', () => {
    it.each<[string, IndependencePatch, Record<string, unknown>]>([
      ['a cleared determination', { determination: null }, { determination: null, notes: 'kept' }],
      ['notes only', { notes: 'revised' }, { determination: 'IndependentWithSafeguards', notes: 'revised' }],
      ['cleared notes', { notes: null }, { determination: 'IndependentWithSafeguards', notes: null }],
      ['a status only', { status: 'Reassessed' }, { status: 'Reassessed', determination: 'IndependentWithSafeguards', notes: 'kept' }],
    ])('merges %s with the stored assessment', async (_, patch, expected) => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      await ops().updateIndependence(assessment.id, { determination: 'IndependentWithSafeguards', notes: 'kept' });

      const updated = await ops().updateIndependence(assessment.id, patch);

      expect(updated).toMatchObject({ status: 'Draft', ...expected });
      expect(updated).toEqual((await ops().listIndependence())[0]);
    });

    it('stamps performedAt on the first completion only, with the user’s local day', async () => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);

      // 19:00 on 3 March in California is already 4 March in UTC.
      freezeClock('2026-03-04T03:00:00.000Z', 'America/Los_Angeles');
      const completed = await ops().updateIndependence(assessment.id, { status: 'Completed', determination: 'Independent' });
      expect(completed.performedAt).toEqual(day('2026-03-03'));

      freezeClock('2026-04-09T15:00:00.000Z');
      const reopened = await ops().updateIndependence(assessment.id, { status: 'Reassessed' });
      const again = await ops().updateIndependence(assessment.id, { status: 'Completed' });

      expect(reopened.performedAt).toEqual(day('2026-03-03'));
      expect(again).toMatchObject({ status: 'Completed', performedAt: day('2026-03-03') });
      expect(again.updatedAt.toISOString()).toBe('2026-04-09T15:00:00.000Z');
      const [row] = await rawSelect('SELECT performed_at FROM independence_assessment');
      expect(row).toEqual({ performed_at: '2026-03-03T00:00:00.000Z' });
    });

    it.each<[string, IndependencePatch, string]>([
      ['a status outside the set', { status: 'Done' as never }, 'status'],
      ['a determination outside the set', { determination: 'Maybe' as never }, 'determination'],
    ])('refuses %s and writes nothing', async (_, patch, field) => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      const before = await rawSelect('SELECT * FROM independence_assessment');

      const failure = await failureOf(ops().updateIndependence(assessment.id, patch));
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await rawSelect('SELECT * FROM independence_assessment')).toEqual(before);
    });
  });

  describe('updateIndependenceThreat', () => {
    it.each([
      ['Completed', 'Reassessed'],
      ['Draft', 'Draft'],
      ['Reassessed', 'Reassessed'],
    ])('a threat change on a %s assessment leaves it %s', async (status, expected) => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      await rawExecute('UPDATE independence_assessment SET status = $1', [status]);

      const updated = await ops().updateIndependenceThreat(assessment.id, 'Familiarity', { isPresent: true, safeguards: 'rotation' });

      expect(updated.status).toBe(expected);
      expect(updated.threats.Familiarity).toEqual({ isPresent: true, safeguards: 'rotation' });
    });

    it('replaces one entry in place and writes the whole object as compact JSON in key order', async () => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);

      await ops().updateIndependenceThreat(assessment.id, 'Structural', { isPresent: true, safeguards: 'reports to the board' });
      const updated = await ops().updateIndependenceThreat(assessment.id, 'SelfInterest', { isPresent: true });

      expect(updated.threats.SelfInterest).toEqual({ isPresent: true, safeguards: null });
      expect(await storedThreatsJson(assessment.id)).toBe(
        FRESH_THREATS_JSON.replace('"SelfInterest":{"isPresent":false', '"SelfInterest":{"isPresent":true').replace(
          '"Structural":{"isPresent":false,"safeguards":null}',
          '"Structural":{"isPresent":true,"safeguards":"reports to the board"}',
        ),
      );
    });

    it.each([
      ['exactly 5000 characters is stored', 5000, true],
      ['5001 characters is refused and nothing is written', 5001, false],
    ])('a safeguard of %s', async (_, length, accepted) => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      await rawExecute("UPDATE independence_assessment SET status = 'Completed'");
      const safeguards = 'é'.repeat(length);

      const attempt = ops().updateIndependenceThreat(assessment.id, 'Bias', { isPresent: true, safeguards });

      if (accepted) {
        expect((await attempt).threats.Bias.safeguards).toBe(safeguards);
      } else {
        await expect(attempt).rejects.toBeInstanceOf(ValidationError);
        const [row] = await rawSelect('SELECT status, threats_json FROM independence_assessment');
        expect(row).toEqual({ status: 'Completed', threats_json: FRESH_THREATS_JSON });
      }
    });

    it('refuses a key outside the seven', async () => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      await expect(
        ops().updateIndependenceThreat(assessment.id, 'Advocacy' as ThreatKey, { isPresent: true }),
      ).rejects.toBeInstanceOf(ValidationError);
      expect(await storedThreatsJson(assessment.id)).toBe(FRESH_THREATS_JSON);
    });
  });

  it.each([
    ['updateIndependence', () => ops().updateIndependence('ind_missing', { notes: 'x' })],
    ['updateIndependenceThreat', () => ops().updateIndependenceThreat('ind_missing', 'Bias', { isPresent: false })],
  ])('%s of an unknown id fails with the not-found message', async (_, attempt) => {
    await expect(attempt()).rejects.toThrow('independence assessment ind_missing not found');
  });

  describe('reading stored rows', () => {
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
      const engagement = await newEngagement();
      await ops().createIndependenceAssessment(engagement.id);
      const bad = await ops().createIndependenceAssessment(engagement.id);
      await rawExecute(`UPDATE independence_assessment SET ${column} = $1 WHERE id = $2`, [value, bad.id]);

      const failure = await failureOf(ops().listIndependence());
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
    });

    it.each([
      [
        'a threat entry without safeguards',
        'threats_json',
        withBias('{"isPresent":true}'),
        { threats: { Bias: { isPresent: true, safeguards: null } } },
      ],
      ['an empty performed_at', 'performed_at', '', { performedAt: null }],
    ])('reads %s as having none', async (_, column, value, expected) => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      await rawExecute(`UPDATE independence_assessment SET ${column} = $1 WHERE id = $2`, [value, assessment.id]);

      expect((await ops().listIndependence())[0]).toMatchObject(expected);
    });

    it.each([
      ['unreadable JSON', '{', 1],
      ['empty text', '', 0],
    ])('threats_json holding %s reads as every threat absent with %i warning(s)', async (_, text, warnings) => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      await rawExecute('UPDATE independence_assessment SET threats_json = $1', [text]);
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});

      const [read] = await ops().listIndependence();

      expect(read!.threats).toEqual(JSON.parse(FRESH_THREATS_JSON));
      expect(warn).toHaveBeenCalledTimes(warnings);
      if (warnings) {
        expect(warn).toHaveBeenCalledWith(
          `corrupt JSON in independence ${assessment.id} threats_json; showing a safe default for that row`,
        );
      }
      expect(await storedThreatsJson(assessment.id)).toBe(text);
    });

    it('drops keys beyond the seven, and a later threat change writes only the seven', async () => {
      const engagement = await newEngagement();
      const assessment = await ops().createIndependenceAssessment(engagement.id);
      const withExtra = FRESH_THREATS_JSON.replace(/}$/, ',"Advocacy":{"isPresent":true,"safeguards":null}}');
      await rawExecute('UPDATE independence_assessment SET threats_json = $1', [withExtra]);

      const [read] = await ops().listIndependence();
      expect(Object.keys(read!.threats)).toEqual([...threatKeys]);

      await ops().updateIndependenceThreat(assessment.id, 'Bias', { isPresent: false, safeguards: null });
      expect(await storedThreatsJson(assessment.id)).toBe(FRESH_THREATS_JSON);
    });
  });
});
