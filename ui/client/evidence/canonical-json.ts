// The canonical JSON text of a value (RFC 8785, JSON Canonicalization Scheme),
// the same text the host hashes: object members sorted by key as UTF-16 code
// units, no white space, the shortest escapes, numbers as ECMAScript writes
// them. It is the browser preview's stand-in for the host command and the
// check that a value is plain JSON before it goes to the host.

/** A value that has no canonical JSON text: undefined, a function, a date, NaN, a lone surrogate… */
export class NotCanonicalJsonError extends Error {
  constructor(path: string, what: string) {
    super(`not canonical JSON at ${path}: ${what}`);
    this.name = 'NotCanonicalJsonError';
  }
}

const SHORT_ESCAPES: Readonly<Record<number, string>> = {
  0x08: '\\b',
  0x09: '\\t',
  0x0a: '\\n',
  0x0c: '\\f',
  0x0d: '\\r',
  0x22: '\\"',
  0x5c: '\\\\',
};

function stringText(text: string, path: string): string {
  let out = '"';
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    const short = SHORT_ESCAPES[unit];
    if (short !== undefined) {
      out += short;
    } else if (unit < 0x20) {
      out += `\\u${unit.toString(16).padStart(4, '0')}`;
    } else if (unit >= 0xd800 && unit <= 0xdbff) {
      // A high surrogate must be followed by a low one; the pair is written as is.
      const next = text.charCodeAt(i + 1);
      if (!(next >= 0xdc00 && next <= 0xdfff)) throw new NotCanonicalJsonError(path, 'a lone surrogate in a string');
      out += text[i]! + text[i + 1]!;
      i++;
    } else if (unit >= 0xdc00 && unit <= 0xdfff) {
      throw new NotCanonicalJsonError(path, 'a lone surrogate in a string');
    } else {
      out += text[i]!;
    }
  }
  return `${out}"`;
}

function numberText(value: number, path: string): string {
  if (!Number.isFinite(value)) throw new NotCanonicalJsonError(path, `the number ${String(value)}`);
  // Number#toString is the RFC's number form; it writes negative zero as "0".
  return String(value);
}

const isPlainObject = (value: object): boolean => {
  const prototype = Object.getPrototypeOf(value) as unknown;
  return prototype === Object.prototype || prototype === null;
};

function valueText(value: unknown, path: string): string {
  if (value === null) return 'null';
  switch (typeof value) {
    case 'boolean':
      return value ? 'true' : 'false';
    case 'number':
      return numberText(value, path);
    case 'string':
      return stringText(value, path);
    case 'object':
      if (Array.isArray(value)) {
        return `[${value.map((element, index) => valueText(element, `${path}[${index}]`)).join(',')}]`;
      }
      if (!isPlainObject(value)) throw new NotCanonicalJsonError(path, `a ${value.constructor?.name ?? 'non-plain'} object`);
      return `{${Object.keys(value)
        // The default sort compares UTF-16 code units, which is the RFC's order.
        .sort()
        .map((key) => `${stringText(key, path)}:${valueText((value as Record<string, unknown>)[key], `${path}.${key}`)}`)
        .join(',')}}`;
    default:
      throw new NotCanonicalJsonError(path, typeof value);
  }
}

/** The canonical JSON text of a plain JSON value; anything else is refused with NotCanonicalJsonError. */
export function canonicalJson(value: unknown): string {
  return valueText(value, '$');
}
