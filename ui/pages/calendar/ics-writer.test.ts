import { describe, expect, it } from 'vitest';
import { escapeText, foldLine, writeCalendar } from './ics-writer';

const octets = (text: string) => new TextEncoder().encode(text).length;

describe('TEXT escaping', () => {
  it.each([
    ['plain words', 'Peer review due', 'Peer review due'],
    ['a comma', 'Ann, Bob', 'Ann\\, Bob'],
    ['a semicolon', 'scope; sample', 'scope\\; sample'],
    ['a backslash, first of all', 'C:\\reports;x', 'C:\\\\reports\\;x'],
    ['each kind of line break', 'one\ntwo\r\nthree\rfour', 'one\\ntwo\\nthree\\nfour'],
    ['a colon, left alone', 'Finding F-1: late', 'Finding F-1: late'],
    ['an escape sequence already in the text, escaped again', 'a\\nb', 'a\\\\nb'],
  ])('%s', (_, text, escaped) => {
    expect(escapeText(text)).toBe(escaped);
  });
});

describe('line folding at 75 octets', () => {
  it.each([
    ['75 octets stay one line', 'S'.repeat(75), ['S'.repeat(75)]],
    ['76 octets fold once', 'S'.repeat(76), ['S'.repeat(75), ' S']],
    ['a continuation holds 74 octets after its space', 'S'.repeat(75 + 74 + 1), ['S'.repeat(75), ` ${'S'.repeat(74)}`, ' S']],
    // 37 two-octet letters are 74 octets; a 38th would make 76, so it starts the next line.
    ['two-octet letters are not split', 'é'.repeat(40), ['é'.repeat(37), ` ${'é'.repeat(3)}`]],
    ['a three-octet character at the edge moves on whole', `${'a'.repeat(73)}€b`, ['a'.repeat(73), ' €b']],
    ['a four-octet character at the edge moves on whole', `${'a'.repeat(72)}😀b`, ['a'.repeat(72), ' 😀b']],
  ])('%s', (_, line, pieces) => {
    const folded = foldLine(line);
    expect(folded.split('\r\n')).toEqual(pieces);
    for (const piece of folded.split('\r\n')) expect(octets(piece)).toBeLessThanOrEqual(75);
    // Unfolding (CRLF and one space removed) gives the line back.
    expect(folded.replace(/\r\n /g, '')).toBe(line);
  });
});

describe('the file', () => {
  const text = writeCalendar({
    name: 'Harwick County, FY2026',
    productId: '-//Brellwick//Tessary//EN',
    stamp: new Date('2026-12-16T12:30:05.123Z'),
    events: [
      {
        uid: 'finding-due-fnd_1@brellwick-tessary',
        day: new Date('2026-12-31T00:00:00.000Z'),
        summary: 'Finding F-1 due: Late; costly, too',
        description: 'Line one\nLine two',
        revision: 10_000_042,
      },
    ],
  });

  it('ends every line with CRLF and nothing bare', () => {
    expect(text.endsWith('\r\n')).toBe(true);
    expect(text.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
  });

  it('writes an all-day event: the day, and the next day as its end, across the year end', () => {
    const lines = text.split('\r\n');
    expect(lines).toContain('DTSTART;VALUE=DATE:20261231');
    expect(lines).toContain('DTEND;VALUE=DATE:20270101');
    expect(lines).toContain('DTSTAMP:20261216T123005Z');
    expect(lines).toContain('SEQUENCE:10000042');
    expect(lines).toContain('SUMMARY:Finding F-1 due: Late\\; costly\\, too');
    expect(lines).toContain('DESCRIPTION:Line one\\nLine two');
    expect(lines).toContain('X-WR-CALNAME:Harwick County\\, FY2026');
  });
});

describe('SEQUENCE', () => {
  const sequenceOf = (revision: number, stamp: Date) =>
    writeCalendar({ name: 'x', productId: 'p', stamp, events: [{ uid: 'u', day: new Date('2026-12-31T00:00:00.000Z'), summary: 's', revision }] })
      .split('\r\n')
      .find((line) => line.startsWith('SEQUENCE:'));

  it.each([
    ['the event’s revision, whenever the file is written', 10_000_042, 'SEQUENCE:10000042'],
    ['no more than RFC 5545’s integer holds', 3_000_000_000, 'SEQUENCE:2147483647'],
    ['never below zero', -5, 'SEQUENCE:0'],
  ])('is %s', (_, revision, line) => {
    expect(sequenceOf(revision, new Date('2026-12-16T12:30:05Z'))).toBe(line);
    expect(sequenceOf(revision, new Date('2026-12-16T12:30:06Z'))).toBe(line);
  });
});
