// The import against the real bridge: what it creates and why it skips.
import { beforeAll, describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import type { Staff } from '../../client/records/staff';
import { useDevhost } from '../../tests/use-devhost';
import { importCpe, importDate } from './cpe-import';

const host = useDevhost();
const client = createDatabaseClient();
let staff: Staff[];

beforeAll(async () => {
  await client.createStaff({ email: 'Ann.Auditor@County.gov', displayName: 'Ann Auditor', roles: ['CAE'] });
  await client.createStaff({ email: 'bob@county.gov', displayName: 'Bob Smith', roles: ['Staff'] });
  staff = await client.listStaff();
});

const person = (name: string) => staff.find((p) => p.displayName === name)!;

describe('CPE import', () => {
  it('creates good rows and skips bad ones with their reasons, in order', async () => {
    const file = [
      '\uFEFFdate,TOPIC,Hours,category,EMAIL,Auditor,Provider,Notes',
      '2025-03-10,GAGAS update,1.5,government,ann.auditor@county.gov,,ALGA,',
      '',
      '2025-03-11,Ethics,2,General,nobody@county.gov,Bob Smith,,"two, with ""quotes"""',
      '2025-03-12,Unknown person,2,General,nobody@county.gov,Nobody,,',
      '2025-02-30,Bad date,2,General,bob@county.gov,,,',
      ',No date,2,General,bob@county.gov,,,',
      '2025-03-13,Comma hours,"1,5",General,bob@county.gov,,,',
      '2025-03-13,Too long,24.5,General,bob@county.gov,,,',
      '2025-03-13,Too short,0.2,General,bob@county.gov,,,',
      '2025-03-13,No hours,,General,bob@county.gov,,,',
      '2025-03-13,Wrong category,2,Technical,bob@county.gov,,,',
      '2025-03-13,,2,Other,bob@county.gov,,,',
      ',,,,,,,',
      '2025-03-14,"Multi',
      'line topic",24,OTHER,,ann auditor,,',
      ',blank person,2,General,,,,',
    ].join('\r\n');
    const result = await importCpe(client, staff, file);
    expect(result.skipped).toEqual([
      { line: 4, reason: 'no staff member matches "nobody@county.gov" — add them on this screen first' },
      { line: 5, reason: 'unreadable date "2025-02-30" (use YYYY-MM-DD)' },
      { line: 6, reason: 'unreadable date "" (use YYYY-MM-DD)' },
      { line: 7, reason: 'hours "1,5" must be between 0.25 and 24' },
      { line: 8, reason: 'hours "24.5" must be between 0.25 and 24' },
      { line: 9, reason: 'hours "0.2" must be between 0.25 and 24' },
      { line: 10, reason: 'hours "" must be between 0.25 and 24' },
      { line: 11, reason: 'category "Technical" must be one of Government, General, Other' },
      { line: 12, reason: 'topic is required' },
      { line: 14, reason: 'no staff member matches "(blank)" — add them on this screen first' },
    ]);
    expect(result.imported).toBe(3);

    const ann = await client.listCpeEvents(person('Ann Auditor').id);
    expect(ann.map((e) => [e.eventDate.toISOString(), e.topic, e.minutes, e.category, e.provider])).toEqual([
      ['2025-03-14T00:00:00.000Z', 'Multi\r\nline topic', 1440, 'Other', null],
      ['2025-03-10T00:00:00.000Z', 'GAGAS update', 90, 'Government', 'ALGA'],
    ]);
    const bob = await client.listCpeEvents(person('Bob Smith').id);
    expect(bob.map((e) => [e.topic, e.notes])).toEqual([['Ethics', 'two, with "quotes"']]);
  });

  it('takes exactly 0.25 and exactly 24 hours, and an address written in any case', async () => {
    const file = [
      'Date,Topic,Hours,Category,Email',
      '2025-05-01,Quarter hour,0.25,General,BOB@COUNTY.GOV',
      '2025-05-02,Whole day,24,General,Bob@County.Gov',
      '2025-05-03,Just under,0.24,General,bob@county.gov',
      '2025-05-04,Just over,24.01,General,bob@county.gov',
    ].join('\n');
    const result = await importCpe(client, staff, file);
    expect(result.skipped).toEqual([
      { line: 4, reason: 'hours "0.24" must be between 0.25 and 24' },
      { line: 5, reason: 'hours "24.01" must be between 0.25 and 24' },
    ]);
    expect(result.imported).toBe(2);
    const bob = await client.listCpeEvents(person('Bob Smith').id);
    expect(bob.map((e) => [e.topic, e.minutes])).toEqual(expect.arrayContaining([['Quarter hour', 15], ['Whole day', 1440]]));
  });

  it.each([
    ['only a header', 'Date,Topic,Hours,Category,Email', 'no data rows found (need a header row plus at least one entry)'],
    ['an empty file', '', 'no data rows found (need a header row plus at least one entry)'],
    ['blank lines only', '\r\n\r\n , \r\n', 'no data rows found (need a header row plus at least one entry)'],
    ['no person column', 'Date,Topic,Hours,Category\n2025-01-01,x,1,General', 'header row must include Date, Topic, Hours, Category, and Auditor or Email (use the CSV template)'],
    ['no hours column', 'Date,Topic,Category,Email\n2025-01-01,x,General,bob@county.gov', 'header row must include Date, Topic, Hours, Category, and Auditor or Email (use the CSV template)'],
  ])('refuses %s on line 1', async (_name, text, reason) => {
    expect(await importCpe(client, staff, text)).toEqual({ imported: 0, skipped: [{ line: 1, reason }] });
  });

  it('reports a failed create with its own message and goes on', async () => {
    const gone: Staff = { ...person('Bob Smith'), id: 'stf_missing', email: 'gone@county.gov', displayName: 'Gone' };
    const result = await importCpe(client, [...staff, gone], 'Email,Date,Topic,Hours,Category\ngone@county.gov,2025-04-01,x,1,General\nbob@county.gov,2025-04-01,y,1,General');
    expect(result.imported).toBe(1);
    expect(result.skipped).toHaveLength(1);
    expect(result.skipped[0]!.line).toBe(2);
    expect(result.skipped[0]!.reason).toContain('FOREIGN KEY constraint failed');
  });
});

describe('import dates', () => {
  it.each([
    ['2025-03-10', '2025-03-10T00:00:00.000Z'],
    ['2024-02-29', '2024-02-29T00:00:00.000Z'],
    ['2025-02-30', null],
    ['March 10, 2025', '2025-03-10T00:00:00.000Z'],
    ['', null],
    ['soon', null],
  ])('%j reads as %j', (cell, expected) => {
    expect(importDate(cell)?.toISOString() ?? null).toBe(expected);
  });
});
