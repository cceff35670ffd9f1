// Term texts and form checks, with what a save sends read back through a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { useDevhost } from '../../tests/use-devhost';
import {
  checkCommForm,
  checkMemberForm,
  editCommValues,
  editMemberValues,
  newCommValues,
  newMemberValues,
  termText,
} from './committee-rules';

useDevhost();
const client = createDatabaseClient();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

describe('term text', () => {
  it.each([
    ['both dates', day('2024-07-01'), day('2027-06-30'), 'Term Jul 1, 2024 \u2013 Jun 30, 2027'],
    ['only a start', day('2024-07-01'), null, 'Term Jul 1, 2024 \u2013 open'],
    ['only an end', null, day('2027-06-30'), 'Term \u2026 \u2013 Jun 30, 2027'],
    ['neither', null, null, null],
  ])('%s', (_name, termStart, termEnd, text) => {
    expect(termText({ termStart, termEnd }, 'en-US')).toBe(text);
  });
});

describe('member form', () => {
  const good = { ...newMemberValues(), name: ' Dana Whitfield ' };

  it.each([
    ['a name of spaces', { name: '   ' }, 'The member needs a name.'],
    ['the name before the dates', { name: '', termStart: '2026-02-30' }, 'The member needs a name.'],
    ['a start that is no day', { termStart: '2026-02-30' }, 'Pick a valid term-start date.'],
    ['a half-typed start', { termStartIncomplete: true }, 'Pick a valid term-start date.'],
    ['the start before the end', { termStart: '2026-02-30', termEnd: '2026-02-31' }, 'Pick a valid term-start date.'],
    ['an end that is no day', { termEnd: '2027-13-01' }, 'Pick a valid term-end date.'],
    ['a half-typed end', { termEndIncomplete: true }, 'Pick a valid term-end date.'],
  ])('refuses %s', (_name, change, message) => {
    expect(checkMemberForm({ ...good, ...change })).toEqual({ error: message });
  });

  it('stores trimmed texts, nulls for empty values, and accepts an end before the start', async () => {
    const checked = checkMemberForm({ ...good, role: ' Chair ', note: '  ', termStart: '2026-07-01', termEnd: '2025-06-30' });
    if (!('fields' in checked)) throw new Error(checked.error);
    const member = await client.createCommitteeMember(checked.fields);
    const [stored] = await client.listCommitteeMembers();
    expect(stored).toEqual(member);
    expect(stored).toMatchObject({ name: 'Dana Whitfield', role: 'Chair', note: null, termStart: day('2026-07-01'), termEnd: day('2025-06-30') });
    expect(editMemberValues(stored!)).toMatchObject({ role: 'Chair', note: '', termStart: '2026-07-01', termEnd: '2025-06-30' });

    // Emptied in the form, cleared in the database.
    const cleared = checkMemberForm({ ...editMemberValues(stored!), role: '', termStart: '', termEnd: '' });
    if (!('fields' in cleared)) throw new Error(cleared.error);
    await client.updateCommitteeMember(member.id, cleared.fields);
    expect((await client.listCommitteeMembers())[0]).toMatchObject({ role: null, termStart: null, termEnd: null });
  });
});

describe('communication form', () => {
  const good = { ...newCommValues(), date: '2026-12-31', subject: 'FY2026 audit plan presented and accepted' };

  it('starts on today and "Engagement results"', () => {
    expect(newCommValues()).toMatchObject({ type: 'Engagement results', subject: '', method: '', note: '' });
    expect(newCommValues().date).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  it.each([
    ['a subject of spaces', { subject: '  ' }, 'Describe what was communicated.'],
    ['the subject before the date', { subject: '', date: '' }, 'Describe what was communicated.'],
    ['no date', { date: '' }, 'Pick a valid date.'],
    ['a day that does not exist', { date: '2026-04-31' }, 'Pick a valid date.'],
    ['a half-typed date', { date: '', dateIncomplete: true }, 'Pick a valid date.'],
  ])('refuses %s', (_name, change, message) => {
    expect(checkCommForm({ ...good, ...change })).toEqual({ error: message });
  });

  it('files a communication under the year of its day, 31 December included', async () => {
    const checked = checkCommForm({ ...good, type: 'Audit plan', method: ' Committee meeting ', note: ' ' });
    if (!('fields' in checked)) throw new Error(checked.error);
    const comm = await client.createCommitteeComm(checked.fields);
    expect(comm).toMatchObject({ commDate: day('2026-12-31'), method: 'Committee meeting', note: null });
    expect((await client.listCommitteeComms(2026)).map((entry) => entry.id)).toEqual([comm.id]);
    expect(await client.listCommitteeComms(2027)).toEqual([]);
    expect(editCommValues(comm)).toMatchObject({ date: '2026-12-31', type: 'Audit plan', method: 'Committee meeting', note: '' });
  });
});
