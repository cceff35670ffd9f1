// Staff and CPE operations, each case written once: on both clients where
// their behaviour is the same, with the database's stored text checked inside
// the same case; and, for the database alone, validation of what it reads and
// the safe default for unreadable JSON.
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  clientKinds,
  contractTargets,
  expectUnknownIdCase,
  unknownIdCase,
  type ClientKind,
  type UnknownIdCase,
} from '../../tests/contract';
import { ValidationError } from '../conventions/validation';
import type { DataClient } from '../data-client';
import { cpeEventsByStaff, type CpeEvent, type CpeEventInput, type CpeEventPatch, type Staff, type StaffInput, type StaffPatch } from '../records/staff';
import { hostCommands } from '../host-commands';

const targets = contractTargets();

const DB = 'sqlite:tarnwick.db';

/** Statements straight to the file's database, as the host runs them. */
async function rawSelect<Row = Record<string, unknown>>(query: string, values: unknown[] = []): Promise<Row[]> {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  return (await targets.host().invoke(hostCommands.select, { db: DB, query, values })) as Row[];
}

async function rawExecute(query: string, values: unknown[] = []): Promise<void> {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
}

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const prefixedId = (prefix: string) =>
  new RegExp(`^${prefix}_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$`);

/** The error an operation fails with; an operation that succeeds fails the test. */
async function failureOf(attempt: Promise<unknown>): Promise<Error> {
  try {
    await attempt;
  } catch (error) {
    return error as Error;
  }
  throw new Error('expected the operation to fail');
}

function freezeClock(instant: string) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
}

afterEach(() => {
  vi.useRealTimers();
});

// The database keeps every case's records for the whole file, so names and emails stay unique.
let serial = 0;
const newPerson = (client: DataClient, fields: Partial<StaffInput> = {}) => {
  serial += 1;
  return client.createStaff({ email: `person${serial}@example.org`, displayName: `Person ${serial}`, roles: ['Staff'], ...fields });
};
const listed = async (client: DataClient, id: string): Promise<Staff | undefined> =>
  (await client.listStaff()).find((staff) => staff.id === id);

describe.each(clientKinds)('staff on the %s client', (kind: ClientKind) => {
  it('creates a person with a prefixed v4 id, equal stamps and no separation, and lists what it returned', async () => {
    const client = targets.client(kind);
    const staff = await client.createStaff({ email: 'ana@example.org', displayName: 'Ana Ortiz', roles: ['CAE', 'Manager'] });

    expect(staff.id).toMatch(prefixedId('stf'));
    expect(staff).toMatchObject({
      tenantId: 'tnt_local',
      email: 'ana@example.org',
      displayName: 'Ana Ortiz',
      roles: ['CAE', 'Manager'],
      separationDate: null,
      cpeBasis: 'Full',
      gagasFrom: null,
      cpeExemptions: [],
    });
    expect(staff.updatedAt).toEqual(staff.createdAt);
    expect(await listed(client, staff.id)).toEqual(staff);
    if (kind === 'database') {
      const [row] = await rawSelect('SELECT * FROM staff WHERE id = $1', [staff.id]);
      expect(row).toMatchObject({
        roles_json: '["CAE","Manager"]',
        separation_date: null,
        tenant_id: 'tnt_local',
        cpe_basis: 'Full',
        gagas_from: null,
      });
      expect(row!.created_at).toBe(staff.createdAt.toISOString());
    }
  });

  it('keeps what it stored apart from the caller’s objects', async () => {
    const client = targets.client(kind);
    const roles = ['Staff'];
    const staff = await newPerson(client, { displayName: 'Kept Apart', roles });
    roles.push('CAE');
    staff.roles.push('Manager');
    const separation = day('2026-06-30');
    (await client.updateStaff(staff.id, { separationDate: separation })).roles.push('Senior');
    separation.setUTCFullYear(1999);

    const stored = await listed(client, staff.id);
    expect(stored).toMatchObject({ displayName: 'Kept Apart', roles: ['Staff'], separationDate: day('2026-06-30') });
    stored!.roles.length = 0;
    expect((await listed(client, staff.id))!.roles).toEqual(['Staff']);
  });

  it(
    kind === 'database'
      ? 'lists by display name in byte order: every upper-case initial before any lower-case one'
      : 'lists by display name in the user’s locale order, not byte order',
    async () => {
      const client = targets.client(kind);
      const ids = new Set<string>();
      for (const displayName of ['alice', 'Bob', 'Álvaro', 'Zed', 'aaron']) {
        ids.add((await newPerson(client, { displayName })).id);
      }
      const names = (await client.listStaff()).filter((staff) => ids.has(staff.id)).map((staff) => staff.displayName);
      expect(names).toEqual(
        kind === 'database' ? ['Bob', 'Zed', 'aaron', 'alice', 'Álvaro'] : ['aaron', 'alice', 'Álvaro', 'Bob', 'Zed'],
      );
    },
  );

  describe('updateStaff', () => {
    // The last column is what the database then holds, as stored text.
    it.each<[string, StaffPatch, Partial<Staff>, Record<string, unknown>]>([
      ['a separation date', { separationDate: day('2026-06-30') }, { separationDate: day('2026-06-30') }, { separation_date: '2026-06-30T00:00:00.000Z' }],
      ['a cleared separation (current staff again)', { separationDate: null }, { separationDate: null }, { separation_date: null }],
      ['roles', { roles: ['Senior'] }, { roles: ['Senior'] }, { roles_json: '["Senior"]' }],
      ['name and email', { displayName: 'Ana O.', email: 'ao@example.org' }, { displayName: 'Ana O.', email: 'ao@example.org' }, { display_name: 'Ana O.', email: 'ao@example.org' }],
      ['the CPE basis', { cpeBasis: 'GovernmentOnly' }, { cpeBasis: 'GovernmentOnly' }, { cpe_basis: 'GovernmentOnly' }],
      ['the GAGAS work start', { gagasFrom: day('2026-01-01') }, { gagasFrom: day('2026-01-01') }, { gagas_from: '2026-01-01T00:00:00.000Z' }],
      ['a cleared GAGAS work start', { gagasFrom: null }, { gagasFrom: null }, { gagas_from: null }],
      ['nothing (an empty patch)', {}, {}, { separation_date: '2025-01-31T00:00:00.000Z' }],
    ])('changes %s and leaves every other field as it was', async (_, patch, changes, stored) => {
      const client = targets.client(kind);
      const person = await newPerson(client);
      const before = await client.updateStaff(person.id, { separationDate: day('2025-01-31') });

      const updated = await client.updateStaff(person.id, patch);

      expect(updated).toEqual({ ...before, ...changes, updatedAt: updated.updatedAt });
      expect(await listed(client, person.id)).toEqual(updated);
      if (kind === 'database') expect((await rawSelect('SELECT * FROM staff WHERE id = $1', [person.id]))[0]).toMatchObject(stored);
    });

    it('moves updatedAt only when a field is written, and never createdAt', async () => {
      const client = targets.client(kind);
      freezeClock('2026-03-10T09:00:00.000Z');
      const staff = await newPerson(client);

      freezeClock('2026-03-11T09:00:00.000Z');
      expect(await client.updateStaff(staff.id, {})).toEqual(staff);
      const changed = await client.updateStaff(staff.id, { email: 'moved@example.org' });

      expect(changed.updatedAt.toISOString()).toBe('2026-03-11T09:00:00.000Z');
      expect(changed.createdAt.toISOString()).toBe('2026-03-10T09:00:00.000Z');
    });
  });

  // A person who could not be read back would hide the whole register, so such writes are refused up front.
  describe('refuses writes that would leave an unreadable person', () => {
    it.each([
      ['an empty email', { email: '', displayName: 'Ana', roles: [] }, 'email'],
      ['an empty name', { email: 'a@example.org', displayName: '', roles: [] }, 'displayName'],
      ['a role that is not text', { email: 'a@example.org', displayName: 'Ana', roles: [7] }, 'roles'],
    ])('createStaff with %s', async (_, input, field) => {
      const client = targets.client(kind);
      const before = await client.listStaff();

      const failure = await failureOf(client.createStaff(input as never));

      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await client.listStaff()).toEqual(before);
    });

    it.each<[string, StaffPatch]>([
      ['an empty email', { email: '' }],
      ['an empty name', { displayName: '' }],
      ['a null name', { displayName: null as never }],
      ['a CPE basis outside the set', { cpeBasis: 'Partial' as never }],
      ['an unreadable GAGAS work start', { gagasFrom: new Date('not a date') }],
    ])('updateStaff with %s', async (_, patch) => {
      const client = targets.client(kind);
      const staff = await newPerson(client);

      await expect(client.updateStaff(staff.id, patch)).rejects.toBeInstanceOf(ValidationError);

      expect(await listed(client, staff.id)).toEqual(staff);
    });
  });

  it('creates a new hire with a basis and a GAGAS work start, as given', async () => {
    const client = targets.client(kind);
    const staff = await newPerson(client, { cpeBasis: 'NotSubject', gagasFrom: day('2026-05-18') });

    expect(staff).toMatchObject({ cpeBasis: 'NotSubject', gagasFrom: day('2026-05-18'), cpeExemptions: [] });
    expect(await listed(client, staff.id)).toEqual(staff);
    if (kind === 'database') {
      expect(await rawSelect('SELECT cpe_basis, gagas_from FROM staff WHERE id = $1', [staff.id])).toEqual([
        { cpe_basis: 'NotSubject', gagas_from: '2026-05-18T00:00:00.000Z' },
      ]);
    }
  });

  describe('CPE exemptions', () => {
    const period = (from: string, to: string, reason = 'Military service') => ({ fromDate: day(from), toDate: day(to), reason });

    it('lists a person’s exemptions with them, oldest first, and removes one by id', async () => {
      const client = targets.client(kind);
      const person = await newPerson(client);
      const other = await newPerson(client);
      const later = await client.createCpeExemption(person.id, period('2026-02-01', '2026-04-30', 'Parental leave'));
      const earlier = await client.createCpeExemption(person.id, period('2025-10-01', '2025-12-31'));
      await client.createCpeExemption(other.id, period('2025-01-01', '2025-01-31', 'Illness'));

      expect(later.id).toMatch(prefixedId('cex'));
      expect(later).toEqual({ id: later.id, staffId: person.id, ...period('2026-02-01', '2026-04-30', 'Parental leave') });
      expect((await listed(client, person.id))!.cpeExemptions).toEqual([earlier, later]);
      if (kind === 'database') {
        expect(await rawSelect('SELECT staff_id, from_date, to_date, reason FROM cpe_exemption WHERE id = $1', [earlier.id])).toEqual([
          { staff_id: person.id, from_date: '2025-10-01T00:00:00.000Z', to_date: '2025-12-31T00:00:00.000Z', reason: 'Military service' },
        ]);
      }

      await client.deleteCpeExemption(earlier.id);
      await client.deleteCpeExemption('cex_missing');

      expect((await listed(client, person.id))!.cpeExemptions).toEqual([later]);
      expect((await listed(client, other.id))!.cpeExemptions).toHaveLength(1);
    });

    it.each([
      ['an end before its start', period('2026-03-01', '2026-02-28'), 'toDate'],
      ['an empty reason', period('2026-03-01', '2026-03-31', '  '), 'reason'],
      ['an unreadable start', { ...period('2026-03-01', '2026-03-31'), fromDate: new Date('not a date') }, 'fromDate'],
    ])('refuses %s with a validation error and stores nothing', async (_, input, field) => {
      const client = targets.client(kind);
      const person = await newPerson(client);

      const failure = await failureOf(client.createCpeExemption(person.id, input));

      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect((await listed(client, person.id))!.cpeExemptions).toEqual([]);
    });

    it('refuses an exemption for a person who does not exist', async () => {
      const client = targets.client(kind);
      const failure = await failureOf(client.createCpeExemption('stf_missing', period('2026-03-01', '2026-03-31')));
      expect(failure.message).toContain('FOREIGN KEY constraint failed');
    });

    it('takes a person’s exemptions with them', async () => {
      const client = targets.client(kind);
      const person = await newPerson(client);
      await client.createCpeExemption(person.id, period('2026-03-01', '2026-03-31'));

      await client.deleteStaff(person.id);

      if (kind === 'database') {
        expect(await rawSelect('SELECT id FROM cpe_exemption WHERE staff_id = $1', [person.id])).toEqual([]);
      }
      const again = await newPerson(client);
      expect((await listed(client, again.id))!.cpeExemptions).toEqual([]);
    });
  });

  describe('deleteStaff', () => {
    it('takes CPE entries, affirmations and assignments with the person, and leaves engagements and assessments', async () => {
      const client = targets.client(kind);
      const gone = await newPerson(client);
      const kept = await newPerson(client);
      const first = await client.createEngagement({ title: 'Cascade first', category: 'FinancialAudit', year: 2026 });
      const second = await client.createEngagement({ title: 'Cascade second', category: 'PerformanceAudit', year: 2026 });
      const assessment = await client.createIndependenceAssessment(first.id);
      for (const person of [gone, kept]) {
        await client.createCpeEvent(person.id, { eventDate: day('2026-02-01'), topic: 'Ethics', hours: 2, category: 'General' });
        await client.createCpeEvent(person.id, { eventDate: day('2026-02-02'), topic: 'GAGAS', hours: 4, category: 'Government' });
        await client.recordIndependenceAffirmation({ staffId: person.id, year: 2026, receivedOn: day('2026-01-10') });
        await client.assignEngagementStaff({ engagementId: first.id, staffId: person.id });
        await client.assignEngagementStaff({ engagementId: second.id, staffId: person.id });
      }
      const people = new Set([gone.id, kept.id]);

      await client.deleteStaff(gone.id);

      expect((await client.listStaff()).filter((staff) => people.has(staff.id)).map((staff) => staff.id)).toEqual([kept.id]);
      expect(await client.listCpeEvents(gone.id)).toEqual([]);
      expect(await client.listCpeEvents(kept.id)).toHaveLength(2);
      const affirmed = (await client.listIndependenceAffirmations()).filter((a) => people.has(a.staffId));
      expect(affirmed.map((a) => a.staffId)).toEqual([kept.id]);
      for (const engagement of [first, second]) {
        expect((await client.listEngagementStaff(engagement.id)).map((row) => row.staffId)).toEqual([kept.id]);
      }
      const engagements = (await client.listEngagements()).map((engagement) => engagement.id);
      expect(engagements).toEqual(expect.arrayContaining([first.id, second.id]));
      expect(await client.listIndependence(first.id)).toEqual([assessment]);
    });
  });
});

describe.each(clientKinds)('CPE entries on the %s client', (kind: ClientKind) => {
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
      const client = targets.client(kind);
      const person = await newPerson(client);

      const event = await client.createCpeEvent(person.id, entry({ hours }));

      expect(event.minutes).toBe(minutes);
      expect(await client.listCpeEvents(person.id)).toEqual([event]);
      if (kind === 'database') expect(await rawSelect('SELECT minutes FROM cpe_event WHERE id = $1', [event.id])).toEqual([{ minutes }]);
    });

    it('prefers minutes over hours', async () => {
      const client = targets.client(kind);
      const person = await newPerson(client);
      expect((await client.createCpeEvent(person.id, entry({ minutes: 30, hours: 2 }))).minutes).toBe(30);
    });

    it('returns the entry it stored: prefixed id, left-out provider and notes null, equal stamps', async () => {
      const client = targets.client(kind);
      const person = await newPerson(client);

      const event = await client.createCpeEvent(person.id, entry({ hours: 1 }));

      expect(event.id).toMatch(prefixedId('cpe'));
      expect(event).toEqual({
        id: event.id,
        tenantId: 'tnt_local',
        userId: person.id,
        eventDate: day('2026-03-10'),
        topic: 'GAGAS Update 2024',
        minutes: 60,
        category: 'Government',
        provider: null,
        notes: null,
        createdAt: event.createdAt,
        updatedAt: event.createdAt,
      });
      expect(await client.listCpeEvents(person.id)).toEqual([event]);
      if (kind === 'database') {
        // The calendar day at UTC midnight; left-out texts as NULL.
        const [row] = await rawSelect('SELECT * FROM cpe_event WHERE id = $1', [event.id]);
        expect(row).toMatchObject({ event_date: '2026-03-10T00:00:00.000Z', provider: null, notes: null, category: 'Government' });
      }
    });

    it.each<[string, Partial<CpeEventInput>, string]>([
      ['hours that round to 0 minutes', { hours: 0.004 }, 'minutes'],
      ['neither minutes nor hours', {}, 'minutes'],
      ['a fractional minute count', { minutes: 1.5 }, 'minutes'],
      ['an empty topic', { hours: 1, topic: '' }, 'topic'],
      ['a category outside the set', { hours: 1, category: 'Leisure' as never }, 'category'],
      ['an unreadable date', { hours: 1, eventDate: new Date('not a date') }, 'eventDate'],
    ])('refuses %s with a validation error and stores nothing', async (_, fields, field) => {
      const client = targets.client(kind);
      const person = await newPerson(client);

      const failure = await failureOf(client.createCpeEvent(person.id, entry(fields)));

      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await client.listCpeEvents(person.id)).toEqual([]);
    });
  });

  it('lists one person’s entries newest first', async () => {
    const client = targets.client(kind);
    const person = await newPerson(client);
    const other = await newPerson(client);
    for (const date of ['2025-11-02', '2026-03-10', '2026-01-15']) {
      await client.createCpeEvent(person.id, entry({ eventDate: day(date), hours: 1 }));
    }
    await client.createCpeEvent(other.id, entry({ eventDate: day('2026-12-01'), hours: 1 }));

    const dates = (await client.listCpeEvents(person.id)).map((event) => event.eventDate.toISOString().slice(0, 10));
    expect(dates).toEqual(['2026-03-10', '2026-01-15', '2025-11-02']);

    // Everyone's in one read: each person's entries exactly as their own list gives them.
    const everyone = cpeEventsByStaff(await client.listCpeEvents());
    expect(everyone.get(person.id)).toEqual(await client.listCpeEvents(person.id));
    expect(everyone.get(other.id)).toEqual(await client.listCpeEvents(other.id));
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
    const storedEntry = async (client: DataClient) => {
      const person = await newPerson(client);
      return client.createCpeEvent(person.id, stored);
    };

    it.each<[string, CpeEventPatch, Partial<CpeEvent>]>([
      ['notes cleared', { notes: null }, { notes: null }],
      ['provider cleared', { provider: null }, { provider: null }],
      ['hours converted (2 hours on a 90-minute entry)', { hours: 2 }, { minutes: 120 }],
      ['minutes over hours', { minutes: 45, hours: 2 }, { minutes: 45 }],
      ['topic, category and date', { topic: 'Sampling', category: 'Government', eventDate: day('2026-04-01') }, {
        topic: 'Sampling',
        category: 'Government',
        eventDate: day('2026-04-01'),
      }],
      ['null topic and category (kept as stored)', { topic: null as never, category: null as never }, {}],
      ['nothing', {}, {}],
    ])('merges %s with the stored entry', async (_, patch, changes) => {
      const client = targets.client(kind);
      const event = await storedEntry(client);

      const updated = await client.updateCpeEvent(event.id, patch);

      expect(updated).toEqual({ ...event, ...changes, updatedAt: updated.updatedAt });
      expect(await client.listCpeEvents(event.userId)).toEqual([updated]);
    });

    it('leaves updatedAt alone for a patch that changes nothing, and keeps createdAt', async () => {
      const client = targets.client(kind);
      freezeClock('2026-03-10T09:00:00.000Z');
      const event = await storedEntry(client);
      freezeClock('2026-03-12T16:30:00.000Z');

      const updated = await client.updateCpeEvent(event.id, {});

      expect(updated.createdAt.toISOString()).toBe('2026-03-10T09:00:00.000Z');
      expect(updated.updatedAt.toISOString()).toBe('2026-03-10T09:00:00.000Z');
      if (kind === 'database') {
        expect(await rawSelect('SELECT created_at, updated_at FROM cpe_event WHERE id = $1', [event.id])).toEqual([
          { created_at: '2026-03-10T09:00:00.000Z', updated_at: '2026-03-10T09:00:00.000Z' },
        ]);
      }
    });

    it.each<[string, CpeEventPatch, string]>([
      ['an empty topic (a given value, not a missing one)', { topic: '' }, 'topic'],
      ['a fractional minute count', { minutes: 2.5 }, 'minutes'],
      ['a category outside the set', { category: 'Leisure' as never }, 'category'],
      ['an unreadable date', { eventDate: new Date('not a date') }, 'eventDate'],
    ])('refuses %s with a validation error and changes nothing', async (_, patch, field) => {
      const client = targets.client(kind);
      const event = await storedEntry(client);

      const failure = await failureOf(client.updateCpeEvent(event.id, patch));

      expect(failure).toBeInstanceOf(ValidationError);
      expect(failure.message).toContain(field);
      expect(await client.listCpeEvents(event.userId)).toEqual([event]);
    });

    // The database reports the breach as a validation error; the preview has its own message for it.
    it.each<[string, CpeEventPatch]>([
      ['hours that round to 0 minutes', { hours: 0.004 }],
      ['0 minutes', { minutes: 0 }],
    ])(
      kind === 'database'
        ? 'refuses %s with the validation error and changes nothing'
        : 'refuses %s with "minutes must be at least 1" and changes nothing',
      async (_, patch) => {
        const client = targets.client(kind);
        const event = await storedEntry(client);

        const failure = await failureOf(client.updateCpeEvent(event.id, patch));

        if (kind === 'database') {
          expect(failure).toBeInstanceOf(ValidationError);
          expect(failure.message).toContain('minutes: must be at least 1');
        } else {
          expect(failure.message).toBe('minutes must be at least 1');
        }
        expect(await client.listCpeEvents(event.userId)).toEqual([event]);
      },
    );
  });

  it('deletes one entry by id', async () => {
    const client = targets.client(kind);
    const person = await newPerson(client);
    const kept = await client.createCpeEvent(person.id, entry({ hours: 1 }));
    const gone = await client.createCpeEvent(person.id, entry({ hours: 2 }));

    await client.deleteCpeEvent(gone.id);

    expect(await client.listCpeEvents(person.id)).toEqual([kept]);
  });
});

// Every operation here given an id no record has, in one table: an update
// fails with the not-found message, a removal does nothing and says nothing,
// an entry for a person who does not exist is refused, and that person's list
// is empty. Whichever it is, the records are as they were.
const anEntry: CpeEventInput = { eventDate: day('2026-03-10'), topic: 'GAGAS Update 2024', category: 'Government', hours: 1 };
const unknownIds: UnknownIdCase[] = [
  unknownIdCase(
    'updateStaff of an unknown person',
    (c) => c.updateStaff('stf_missing', { displayName: 'X' }),
    { fails: 'staff stf_missing not found' },
    (c) => c.listStaff(),
  ),
  unknownIdCase('deleteStaff of an unknown person', (c) => c.deleteStaff('stf_missing'), 'quietly', (c) => c.listStaff()),
  unknownIdCase(
    'createCpeEvent for an unknown person',
    (c) => c.createCpeEvent('stf_missing', anEntry),
    { fails: 'FOREIGN KEY constraint failed' },
    (c) => c.listCpeEvents(),
  ),
  unknownIdCase('listCpeEvents of an unknown person', (c) => c.listCpeEvents('stf_missing'), 'finds nothing', (c) =>
    c.listCpeEvents(),
  ),
  unknownIdCase(
    'updateCpeEvent of an unknown entry',
    (c) => c.updateCpeEvent('cpe_missing', { topic: 'x' }),
    { fails: 'CPE event cpe_missing not found' },
    (c) => c.listCpeEvents(),
  ),
  unknownIdCase('deleteCpeEvent of an unknown entry', (c) => c.deleteCpeEvent('cpe_missing'), 'quietly', (c) => c.listCpeEvents()),
];

describe.each(clientKinds)('an id no record has, on the %s client', (kind: ClientKind) => {
  it.each(unknownIds)('%s', async (...row) => {
    await expectUnknownIdCase(targets.client(kind), row);
  });
});

// Only the database reads stored rows that something else may have written:
// each such row is removed again, since one bad row fails every later list.
describe('staff and CPE rows read from the database', () => {
  const client = () => targets.client('database');
  const rawIds: string[] = [];

  afterEach(async () => {
    vi.restoreAllMocks();
    for (const id of rawIds.splice(0)) await rawExecute('DELETE FROM staff WHERE id = $1', [id]);
  });

  /** A staff row written directly, to hold what the client itself would never write. */
  async function insertStaffRow(fields: Partial<Record<string, string>> = {}) {
    serial += 1;
    const row = {
      id: `stf_raw_${serial}`,
      tenant_id: 'tnt_local',
      email: `raw${serial}@example.org`,
      display_name: `Raw Row ${serial}`,
      roles_json: '["Staff"]',
      created_at: '2026-01-05T10:00:00.000Z',
      updated_at: '2026-01-05T10:00:00.000Z',
      ...fields,
    };
    rawIds.push(row.id);
    const columns = Object.keys(row);
    await rawExecute(
      `INSERT INTO staff (${columns.join(', ')}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(', ')})`,
      Object.values(row),
    );
    return row;
  }

  it.each([
    ['an empty email', { email: '' }, 'email'],
    ['an empty display name', { display_name: '' }, 'displayName'],
    ['a role that is not text', { roles_json: '["CAE",3]' }, 'roles'],
    ['roles that are not a list', { roles_json: '{"role":"CAE"}' }, 'roles'],
    ['an unreadable created_at', { created_at: 'yesterday-ish' }, 'createdAt'],
    ['an empty tenant', { tenant_id: '' }, 'tenantId'],
  ])('one staff row with %s fails the whole list', async (_, fields, field) => {
    await newPerson(client());
    await insertStaffRow(fields);
    const failure = await failureOf(client().listStaff());
    expect(failure).toBeInstanceOf(ValidationError);
    expect(failure.message).toContain(field);
  });

  it.each([
    ['unreadable JSON', '{', 1],
    ['empty text', '', 0],
  ])('roles_json holding %s lists with no roles and %i warning(s), and stays as stored', async (_, rolesJson, warnings) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const row = await insertStaffRow({ roles_json: rolesJson });

    const staff = await listed(client(), row.id);

    expect(staff!.roles).toEqual([]);
    expect(warn).toHaveBeenCalledTimes(warnings);
    if (warnings) {
      expect(warn).toHaveBeenCalledWith(`corrupt JSON in staff ${row.id} roles_json; showing a safe default for that row`);
    }
    expect(await rawSelect('SELECT roles_json FROM staff WHERE id = $1', [row.id])).toEqual([{ roles_json: rolesJson }]);
  });

  it('attaches an empty separation_date as null without checking it', async () => {
    const row = await insertStaffRow({ separation_date: '' });
    expect((await listed(client(), row.id))!.separationDate).toBeNull();
  });

  it.each([
    ['no minutes', 'minutes = 0', 'minutes'],
    ['a fractional minute count', 'minutes = 1.5', 'minutes'],
    ['a category outside the set', "category = 'Leisure'", 'category'],
    ['an empty topic', "topic = ''", 'topic'],
    ['an unreadable date', "event_date = 'someday'", 'eventDate'],
  ])('one CPE entry with %s fails the person’s whole list', async (_, assignment, field) => {
    const person = await newPerson(client());
    const entry = { eventDate: day('2026-03-10'), topic: 'GAGAS', category: 'Government' } as const;
    await client().createCpeEvent(person.id, { ...entry, hours: 1 });
    const bad = await client().createCpeEvent(person.id, { ...entry, hours: 2 });
    await rawExecute(`UPDATE cpe_event SET ${assignment} WHERE id = $1`, [bad.id]);

    const failure = await failureOf(client().listCpeEvents(person.id));
    expect(failure).toBeInstanceOf(ValidationError);
    expect(failure.message).toContain(field);
    await rawExecute('DELETE FROM cpe_event WHERE id = $1', [bad.id]);
  });
});
