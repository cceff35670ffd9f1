import { describe, expect, it } from 'vitest';
import { readCsv } from './csv-reader';
import { csvCell, writeCsv } from './csv-writer';

describe('reading CSV', () => {
  it.each([
    { name: 'plain cells and CR LF', text: 'a,b\r\nc,d', records: [['a', 'b'], ['c', 'd']] },
    { name: 'LF and a lone CR end records too', text: 'a\nb\rc', records: [['a'], ['b'], ['c']] },
    { name: 'a final line break adds no record', text: 'a,b\r\n', records: [['a', 'b']] },
    { name: 'empty cells are kept', text: ',x,\n', records: [['', 'x', '']] },
    { name: 'a quoted comma and doubled quotes', text: '"say ""hi"", then go",2', records: [['say "hi", then go', '2']] },
    { name: 'a quoted line break stays in its cell', text: '"line one\r\nline two",b\nc', records: [['line one\r\nline two', 'b'], ['c']] },
    { name: 'a quote mid-cell starts quoting without being kept', text: 'ab"c,d"e,f', records: [['abc,de', 'f']] },
    { name: 'blank lines are empty records', text: 'a\n\nb', records: [['a'], [''], ['b']] },
    { name: 'nothing at all', text: '', records: [] },
  ])('$name', ({ text, records }) => {
    expect(readCsv(text)).toEqual(records);
  });
});

describe('writing CSV', () => {
  it.each([
    ['plain', 'plain'],
    ['a, b', '"a, b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['cr\rin', '"cr\rin"'],
    [null, ''],
    [undefined, ''],
    [8, '8'],
  ])('writes %j as %j', (value, written) => {
    expect(csvCell(value)).toBe(written);
  });

  it('starts with a byte-order mark, separates records with CR LF and ends without a break', () => {
    expect(writeCsv([['h1', 'h2'], ['a', 'b']])).toBe('\uFEFFh1,h2\r\na,b');
    expect(writeCsv([['only header']])).toBe('\uFEFFonly header');
  });

  it('round-trips awkward cells through the reader', () => {
    const records = [
      ['Finding', 'Title'],
      ['F-001', 'Cash, receipts "late"'],
      ['F-002', 'multi\r\nline'],
      ['F-003', ''],
    ];
    expect(readCsv(writeCsv(records).replace(/^\uFEFF/, ''))).toEqual(records);
  });
});
