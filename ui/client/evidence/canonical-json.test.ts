// The canonical JSON text, case by case, including the examples RFC 8785
// works through, and the values it must refuse.
import { describe, expect, it } from 'vitest';
import { canonicalJson, NotCanonicalJsonError } from './canonical-json';
import { groupedDigest, typedDigest } from './digest-text';
import { sha256Hex } from './sha256';

describe('canonicalJson', () => {
  it.each([
    ['literals', [null, true, false], '[null,true,false]'],
    ['an empty object and array', { a: {}, b: [] }, '{"a":{},"b":[]}'],
    ['integers and fractions', [0, -1, 42, 1e21, 0.1, -2.5, 5e-7], '[0,-1,42,1e+21,0.1,-2.5,5e-7]'],
    ['negative zero as zero', [-0], '[0]'],
    ['the largest exact integer', [9007199254740991], '[9007199254740991]'],
    ['short escapes', ['"\\\b\f\n\r\t'], '["\\"\\\\\\b\\f\\n\\r\\t"]'],
    ['other controls in lowercase hex', ['\u0000\u001f\u000b'], '["\\u0000\\u001f\\u000b"]'],
    ['everything else literally', ['/é€😀\u007f\u2028'], '["/é€😀\u007f\u2028"]'],
    ['nested members sorted at every level', { b: { d: 1, c: 2 }, a: [{ f: 1, e: 2 }] }, '{"a":[{"e":2,"f":1}],"b":{"c":2,"d":1}}'],
    [
      // RFC 8785, section 3.2.3.
      'the worked example of the RFC',
      {
        numbers: [333333333.33333329, 1e30, 4.5, 2e-3, 0.000000000000000000000000001],
        string: '\u20ac$\u000F\u000aA\'\u0042\u0022\u005c\\"/',
        literals: [null, true, false],
      },
      '{"literals":[null,true,false],"numbers":[333333333.3333333,1e+30,4.5,0.002,1e-27],' +
        '"string":"€$\\u000f\\nA\'B\\"\\\\\\\\\\"/"}',
    ],
    [
      // RFC 8785, section 3.2.3: keys by UTF-16 code units, so the emoji (D83D) sorts before U+FB33.
      'keys in code-unit order, outside the basic plane included',
      { '\u20ac': 1, '\r': 2, '\ufb33': 3, '1': 4, '\ud83d\ude00': 5, '\u0080': 6, '\u00f6': 7 },
      '{"\\r":2,"1":4,"\u0080":6,"ö":7,"€":1,"😀":5,"\ufb33":3}',
    ],
  ])('writes %s', (_, value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });

  it.each([
    ['NaN', { a: NaN }, '$.a'],
    ['Infinity', [1, -Infinity], '$[1]'],
    ['undefined', { a: undefined }, '$.a'],
    ['a date', { when: new Date(0) }, '$.when'],
    ['a map', new Map(), '$'],
    ['a function', [() => 1], '$[0]'],
    ['a big integer', [1n], '$[0]'],
    ['a lone high surrogate', ['a\ud800'], '$[0]'],
    ['a lone low surrogate', { '\udc00': 1 }, '$'],
  ])('refuses %s, naming where it is', (_, value, path) => {
    expect(() => canonicalJson(value)).toThrow(NotCanonicalJsonError);
    expect(() => canonicalJson(value)).toThrow(`at ${path}:`);
  });
});

describe('sha256Hex', () => {
  it.each([
    // FIPS 180-2 examples.
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
  ])('hashes %j', async (text, hex) => {
    expect(await sha256Hex(text)).toBe(hex);
  });
});

describe('digest texts', () => {
  const digest = '07ac921e65517c926bd5a7d461a3f632657987ace67df37711e5014e79ec237c';

  it('prints a digest in eight groups of eight', () => {
    expect(groupedDigest(digest)).toBe('07ac921e 65517c92 6bd5a7d4 61a3f632 657987ac e67df377 11e5014e 79ec237c');
  });

  it.each([
    ['as printed', groupedDigest(digest)],
    ['in capitals', digest.toUpperCase()],
    ['with the printed label', `Content digest (SHA-256): ${groupedDigest(digest)}`],
    ['split over lines with stray spaces', `  ${digest.slice(0, 30)}\n${digest.slice(30)}  `],
    ['grouped with hyphens', digest.match(/.{4}/g)!.join('-')],
  ])('reads a digest typed %s', (_, typed) => {
    expect(typedDigest(typed)).toBe(digest);
  });

  it.each([
    ['empty', ''],
    ['one digit short', digest.slice(1)],
    ['one digit long', `${digest}0`],
    ['with a letter that is not hex', `${digest.slice(1)}g`],
  ])('reads nothing from a digest that is %s', (_, typed) => {
    expect(typedDigest(typed)).toBeNull();
  });
});
