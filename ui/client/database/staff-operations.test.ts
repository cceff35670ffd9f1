import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import { ValidationError } from '../conventions/validation';
import type { CpeEvent, CpeEventInput, CpeEventPatch, StaffPatch } from '../records/staff';
import { Database } from './database';
import { engagementOperations } from './engagement-operations';
import { staffOperations } from './staff-operations';
import { hostCommands } from '../host-commands';

const DB = 'sqlite:tarnwick.db';
const host = useDevhost({ load: true });

const rawSelect = <Row = Record<string, unknown>>(query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.select, { db: DB, query, values }) as Promise<Row[]>;
const rawExecute = (query: string, values: unknown[] = []) => host.invoke(hostCommands.execute, { db: DB, query, values });
const rowCount = async (table: string) => (await rawSelect<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0]!.n;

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
const ops = () => staffOperations(new Database());

beforeEach(async () => {
  await rawExecute('DELETE FROM engagement');
  await rawExecute('DELETE FROM staff');
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A staff row written directly, to hold what the client itself would never write. */
async function insertStaffRow(fields: Partial<Record<string, string>> = {}) {
  const row = {
    id: 'stf_raw',
    tenant_id: 'tnt_local',
    email: 'raw@example.org',
    display_name: 'Raw Row',
    roles_json: '["Staff"]',
    created_at: '2026-01-05T10:00:00.000Z',
    updated_at: '2026-01-05T10:00:00.000Z',
    ...fields,
  };
  const columns = Object.keys(row);
  await rawExecute(
    `INSERT INTO staff (${columns.join(', ')}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(', ')})`,
    Object.values(row),
  );
  return row;
}

describe('Staff', () => {
  it('creates a person with a prefixed v4 id, both stamps equal and no separation', async () => {
    const staff = await ops().createStaff({ email: 'ana@example.org', displayName: 'Ana Ortiz', roles: ['CAE', 'Manager'] });

    expect(staff.id).toMatch(/^stf_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(staff).toMatchObject({
      tenantId: 'tnt_local',
      email: 'ana@example.org',
      displayName: 'Ana Ortiz',
      roles: ['CAE', 'Manager'],
      separationDate: null,
    });
    expect(staff.updatedAt).toEqual(staff.createdAt);
    const [row] = await rawSelect('SELECT * FROM staff WHERE id = $1', [staff.id]);
    expect(row).toMatchObject({ roles_json: '["CAE","Manager"]', separation_date: null, tenant_id: 'tnt_local' });
    expect(row!.created_at).toBe(staff.createdAt.toISOString());
  });

  it('lists by display name in byte order: every upper-case initial before any lower-case one', async () => {
    for (const displayName of ['alice', 'Bob', 'Álvaro', 'Zed', 'aaron']) {
      await ops().createStaff({ email: `${displayName}@example.org`, displayName, roles: [] });
    }
    expect((await ops().listStaff()).map((staff) => staff.displayName)).toEqual(['Bob', 'Zed', 'aaron', 'alice', 'Álvaro']);
  });

  describe('updateStaff', () => {
    it.each<[string, StaffPatch, Record<string, unknown>]>([
      ['a separation date', { separationDate: day('2026-06-30') }, { separation_date: '2026-06-30T00:00:00.000Z' }],
      ['a cleared separation', { separationDate: null }, { separation_date: null }],
      ['roles', { roles: ['Senior'] }, { roles_json: '["Senior"]' }],
      ['name and email', { displayName: 'Ana O.', email: 'ao@example.org' }, { display_name: 'Ana O.', email: 'ao@example.org' }],
    ])('stores %s and returns the record read back', async (_, patch, stored) => {
      const staff = await ops().createStaff({ email: 'ana@example.org', displayName: 'Ana', roles: ['Staff'] });
      await rawExecute('UPDATE staff SET separation_date = $1 WHERE id = $2', ['2025-01-31T00:00:00.000Z', staff.id]);

      const updated = await ops().updateStaff(staff.id, patch);

      const [row] = await rawSelect('SELECT * FROM staff WHERE id = $1', [staff.id]);
      expect(row).toMatchObject(stored);
      expect(updated).toEqual((await ops().listStaff()).find((s) => s.id === staff.id));
    });

    it('moves updated_at only when a field is written', async () => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date('2026-03-10T09:00:00.000Z'));
      const staff = await ops().createStaff({ email: 'ana@example.org', displayName: 'Ana', roles: [] });

      vi.setSystemTime(new Date('2026-03-11T09:00:00.000Z'));
      const untouched = await ops().updateStaff(staff.id, {});
      expect(untouched).toEqual(staff);

      const changed = await ops().updateStaff(staff.id, { email: 'new@example.org' });
      expect(changed.updatedAt.toISOString()).toBe('2026-03-11T09:00:00.000Z');
      expect(changed.createdAt.toISOString()).toBe('2026-03-10T09:00:00.000Z');
    });

    it('fails with the not-found message for an unknown id', async () => {
      await expect(ops().updateStaff('stf_missing', { displayName: 'X' })).rejects.toThrow('staff stf_missing not found');
    });
  });

  // A row listStaff refuses would hide every person from every page, so such writes are refused up front.
  describe('refuses writes that would leave an unreadable row', () => {
    it.each([
      ['an empty email', { email: '', displayName: 'Ana', roles: [] }, 'email'],
      ['an empty name', { email: 'a@example.org', displayName: '', roles: [] }, 'displayName'],
      ['a role that is not text', { email: 'a@example.org', displayName: 'Ana', roles: [7] }, 'roles'],
    ])('createStaff with %s', async (_, input, field) => {
      const failure = await failureOf(ops().createStaff(input as never));
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await rowCount('staff')).toBe(0);
    });

    it.each<[string, StaffPatch]>([
      ['an empty email', { email: '' }],
      ['an empty name', { displayName: '' }],
      ['a null name', { displayName: null as never }],
    ])('updateStaff with %s', async (_, patch) => {
      const staff = await ops().createStaff({ email: 'ana@example.org', displayName: 'Ana', roles: [] });
      await expect(ops().updateStaff(staff.id, patch)).rejects.toBeInstanceOf(ValidationError);
      expect(await ops().listStaff()).toEqual([staff]);
    });
  });

  describe('reading stored rows', () => {
    it.each([
      ['an empty email', { email: '' }, 'email'],
      ['an empty display name', { display_name: '' }, 'displayName'],
      ['a role that is not text', { roles_json: '["CAE",3]' }, 'roles'],
      ['roles that are not a list', { roles_json: '{"role":"CAE"}' }, 'roles'],
      ['an unreadable created_at', { created_at: 'yesterday-ish' }, 'createdAt'],
      ['an empty tenant', { tenant_id: '' }, 'tenantId'],
    ])('one row with %s fails the whole list', async (_, fields, field) => {
      await ops().createStaff({ email: 'good@example.org', displayName: 'Good Row', roles: [] });
      await insertStaffRow(fields);
      const failure = await failureOf(ops().listStaff());
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
    });

    it.each([
      ['unreadable JSON', '{', 1],
      ['empty text', '', 0],
    ])('roles_json holding %s lists with no roles and %i warning(s)', async (_, rolesJson, warnings) => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      await insertStaffRow({ roles_json: rolesJson });

      const [staff] = await ops().listStaff();

      expect(staff!.roles).toEqual([]);
      expect(warn).toHaveBeenCalledTimes(warnings);
      if (warnings) {
        expect(warn).toHaveBeenCalledWith('corrupt JSON in staff stf_raw roles_json; showing a safe default for that row');
      }
      const [row] = await rawSelect<{ roles_json: string }>('SELECT roles_json FROM staff');
      expect(row!.roles_json).toBe(rolesJson);
    });

    it('attaches an empty separation_date as null without checking it', async () => {
      await insertStaffRow({ separation_date: '' });
      expect((await ops().listStaff())[0]!.separationDate).toBeNull();
    });
  });

  describe('deleteStaff', () => {
    it('takes CPE entries, affirmations and assignments with the person, and leaves engagements and assessments', async () => {
      const staff = ops();
      const engagements = engagementOperations(new Database());
      const gone = await staff.createStaff({ email: 'gone@example.org', displayName: 'Gone', roles: [] });
      const kept = await staff.createStaff({ email: 'kept@example.org', displayName: 'Kept', roles: [] });
      const first = await engagements.createEngagement({ title: 'First', category: 'FinancialAudit', year: 2026 });
      const second = await engagements.createEngagement({ title: 'Second', category: 'PerformanceAudit', year: 2026 });
      const assessment = await engagements.createIndependenceAssessment(first.id);
      for (const person of [gone, kept]) {
        await staff.createCpeEvent(person.id, { eventDate: day('2026-02-01'), topic: 'Ethics', hours: 2, category: 'General' });
        await staff.createCpeEvent(person.id, { eventDate: day('2026-02-02'), topic: 'GAGAS', hours: 4, category: 'Government' });
        await engagements.recordIndependenceAffirmation({ staffId: person.id, year: 2026, receivedOn: day('2026-01-10') });
        await engagements.assignEngagementStaff({ engagementId: first.id, staffId: person.id });
        await engagements.assignEngagementStaff({ engagementId: second.id, staffId: person.id });
      }

      await staff.deleteStaff(gone.id);

      expect((await staff.listStaff()).map((s) => s.id)).toEqual([kept.id]);
      expect(await staff.listCpeEvents(gone.id)).toEqual([]);
      expect(await staff.listCpeEvents(kept.id)).toHaveLength(2);
      expect((await engagements.listIndependenceAffirmations()).map((a) => a.staffId)).toEqual([kept.id]);
      expect((await engagements.listEngagementStaff()).map((a) => a.staffId)).toEqual([kept.id, kept.id]);
      expect((await engagements.listEngagements()).map((e) => e.id)).toEqual([first.id, second.id]);
      expect((await engagements.listIndependence()).map((a) => a.id)).toEqual([assessment.id]);
    });

    it('succeeds silently for an unknown id', async () => {
      await expect(ops().deleteStaff('stf_missing')).resolves.toBeUndefined();
    });
  });
});

describe('CpeEvent', () => {
  const newPerson = () => ops().createStaff({ email: 'cpe@example.org', displayName: 'Cee Pee', roles: ['Staff'] });
  const entry = (fields: Partial<CpeEventInput> = {}): CpeEventInput => ({
    eventDate: day('2026-03-10'),
    topic: 'GAGAS Update 2024',
    category: 'Government',
    ...fields,
  });

  describe('createCpeEvent', () => {
    it.each([
      [0.25, 15],
      [24, 1440],
      [7.5, 450],
      [0.01, 1],
      [1.5, 90],
      [1.01, 61],
      // 1.025 * 60 is 61.49999… in binary floating point; the half still rounds up.
      [1.025, 62],
      [0.175, 11],
    ])('stores %f hours as %i minutes', async (hours, minutes) => {
      const person = await newPerson();
      const event = await ops().createCpeEvent(person.id, entry({ hours }));
      expect(event.minutes).toBe(minutes);
      expect(await rawSelect('SELECT minutes FROM cpe_event WHERE id = $1', [event.id])).toEqual([{ minutes }]);
    });

    it('prefers minutes over hours', async () => {
      const person = await newPerson();
      expect((await ops().createCpeEvent(person.id, entry({ minutes: 30, hours: 2 }))).minutes).toBe(30);
    });

    it('stores the calendar date at UTC midnight, absent provider and notes as NULL, and returns what it stored', async () => {
      const person = await newPerson();
      const event = await ops().createCpeEvent(person.id, entry({ hours: 1 }));

      expect(event.id).toMatch(/^cpe_[0-9a-f-]{36}$/);
      expect(event).toMatchObject({ userId: person.id, tenantId: 'tnt_local', provider: null, notes: null, minutes: 60 });
      expect(event.updatedAt).toEqual(event.createdAt);
      const [row] = await rawSelect('SELECT * FROM cpe_event WHERE id = $1', [event.id]);
      expect(row).toMatchObject({ event_date: '2026-03-10T00:00:00.000Z', provider: null, notes: null, category: 'Government' });
      expect(await ops().listCpeEvents(person.id)).toEqual([event]);
    });

    it.each<[string, Partial<CpeEventInput>, string]>([
      ['hours that round to 0 minutes', { hours: 0.004 }, 'minutes'],
      ['neither minutes nor hours', {}, 'minutes'],
      ['a fractional minute count', { minutes: 1.5 }, 'minutes'],
      ['an empty topic', { hours: 1, topic: '' }, 'topic'],
      ['a category outside the set', { hours: 1, category: 'Leisure' as never }, 'category'],
      ['an unreadable date', { hours: 1, eventDate: new Date('not a date') }, 'eventDate'],
    ])('refuses %s and stores nothing', async (_, fields, field) => {
      const person = await newPerson();
      const failure = await failureOf(ops().createCpeEvent(person.id, entry(fields)));
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await rowCount('cpe_event')).toBe(0);
    });

    it('passes the foreign-key error through for an unknown person', async () => {
      await expect(ops().createCpeEvent('stf_missing', entry({ hours: 1 }))).rejects.toThrow('FOREIGN KEY constraint failed');
    });
  });

  it('lists one person’s entries newest first, and none for an unknown person', async () => {
    const person = await newPerson();
    const other = await ops().createStaff({ email: 'o@example.org', displayName: 'Other', roles: [] });
    for (const date of ['2025-11-02', '2026-03-10', '2026-01-15']) {
      await ops().createCpeEvent(person.id, entry({ eventDate: day(date), hours: 1 }));
    }
    await ops().createCpeEvent(other.id, entry({ eventDate: day('2026-12-01'), hours: 1 }));

    const dates = (await ops().listCpeEvents(person.id)).map((event) => event.eventDate.toISOString().slice(0, 10));
    expect(dates).toEqual(['2026-03-10', '2026-01-15', '2025-11-02']);
    expect(await ops().listCpeEvents('stf_missing')).toEqual([]);
  });

  describe('updateCpeEvent', () => {
    const stored: CpeEventInput & { minutes: number } = {
      eventDate: day('2026-03-10'),
      topic: 'Ethics',
      minutes: 90,
      category: 'General',
      provider: 'ALGA',
      notes: 'certificate on file',
    };

    it.each<[string, CpeEventPatch, Partial<CpeEvent>]>([
      ['notes cleared', { notes: null }, { notes: null }],
      ['provider cleared', { provider: null }, { provider: null }],
      ['hours converted', { hours: 2 }, { minutes: 120 }],
      ['minutes over hours', { minutes: 45, hours: 2 }, { minutes: 45 }],
      ['topic, category and date', { topic: 'Sampling', category: 'Government', eventDate: day('2026-04-01') }, {
        topic: 'Sampling',
        category: 'Government',
        eventDate: day('2026-04-01'),
      }],
      ['nothing', {}, {}],
    ])('merges %s with the stored entry', async (_, patch, changes) => {
      const person = await newPerson();
      const event = await ops().createCpeEvent(person.id, stored);

      const updated = await ops().updateCpeEvent(event.id, patch);

      expect(updated).toMatchObject({ ...stored, ...changes, id: event.id, userId: person.id, createdAt: event.createdAt });
      expect(await ops().listCpeEvents(person.id)).toEqual([updated]);
    });

    it('stamps updated_at and keeps created_at', async () => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date('2026-03-10T09:00:00.000Z'));
      const person = await newPerson();
      const event = await ops().createCpeEvent(person.id, stored);
      vi.setSystemTime(new Date('2026-03-12T16:30:00.000Z'));

      await ops().updateCpeEvent(event.id, { notes: 'x' });

      expect(await rawSelect('SELECT created_at, updated_at FROM cpe_event')).toEqual([
        { created_at: '2026-03-10T09:00:00.000Z', updated_at: '2026-03-12T16:30:00.000Z' },
      ]);
    });

    it.each<[string, CpeEventPatch, string]>([
      ['an empty topic (a given value, not a missing one)', { topic: '' }, 'topic'],
      ['hours that round to 0 minutes', { hours: 0.004 }, 'minutes'],
      ['a fractional minute count', { minutes: 2.5 }, 'minutes'],
      ['a category outside the set', { category: 'Leisure' as never }, 'category'],
    ])('refuses %s and writes nothing', async (_, patch, field) => {
      const person = await newPerson();
      const event = await ops().createCpeEvent(person.id, stored);
      const before = await rawSelect('SELECT * FROM cpe_event');

      await expect(ops().updateCpeEvent(event.id, patch)).rejects.toThrow(field);

      expect(await rawSelect('SELECT * FROM cpe_event')).toEqual(before);
    });

    it('fails with the not-found message for an unknown id', async () => {
      await expect(ops().updateCpeEvent('cpe_missing', { topic: 'x' })).rejects.toThrow('CPE event cpe_missing not found');
    });
  });

  describe('reading stored rows', () => {
    it.each([
      ['no minutes', 'minutes = 0', 'minutes'],
      ['a fractional minute count', 'minutes = 1.5', 'minutes'],
      ['a category outside the set', "category = 'Leisure'", 'category'],
      ['an empty topic', "topic = ''", 'topic'],
      ['an unreadable date', "event_date = 'someday'", 'eventDate'],
    ])('one entry with %s fails the person’s whole list', async (_, assignment, field) => {
      const person = await newPerson();
      await ops().createCpeEvent(person.id, entry({ hours: 1 }));
      const bad = await ops().createCpeEvent(person.id, entry({ hours: 2 }));
      await rawExecute(`UPDATE cpe_event SET ${assignment} WHERE id = $1`, [bad.id]);

      const failure = await failureOf(ops().listCpeEvents(person.id));
      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
    });
  });

  it('deletes one entry by id, and succeeds silently for an unknown id', async () => {
    const person = await newPerson();
    const kept = await ops().createCpeEvent(person.id, entry({ hours: 1 }));
    const gone = await ops().createCpeEvent(person.id, entry({ hours: 2 }));

    await ops().deleteCpeEvent(gone.id);
    await ops().deleteCpeEvent('cpe_missing');

    expect(await ops().listCpeEvents(person.id)).toEqual([kept]);
  });
});
