// Values across the WebAssembly bridge, converted as the desktop's bridge
// converts them. There a value first travels as JSON and is read by the host's
// JSON library; null binds NULL, text binds TEXT, every number binds REAL, and
// anything else binds the library's own compact JSON text of it (object
// members sorted by name). Results come back as the host writes them.

/** What one parameter place is bound to. */
export type Binding = { kind: 'null' } | { kind: 'text'; text: string } | { kind: 'real'; value: number };

/** A value as it arrives after the trip through JSON. */
type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

function throughJson(value: unknown): JsonValue {
  const text = JSON.stringify(value);
  return text === undefined ? null : (JSON.parse(text) as JsonValue);
}

/** How the desktop bridge binds `value`. */
export function bindingOf(value: unknown): Binding {
  const arrived = throughJson(value);
  if (arrived === null) return { kind: 'null' };
  if (typeof arrived === 'string') return { kind: 'text', text: arrived };
  if (typeof arrived === 'number') return { kind: 'real', value: arrived };
  return { kind: 'text', text: jsonText(arrived) };
}

const INT64_MIN = -(2n ** 63n);
const UINT64_MAX = 2n ** 64n - 1n;

/** The host's JSON library's compact text of a value it read. */
export function jsonText(value: JsonValue): string {
  if (value === null) return 'null';
  if (typeof value === 'boolean') return value ? 'true' : 'false';
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'number') return numberText(value);
  if (Array.isArray(value)) return `[${value.map(jsonText).join(',')}]`;
  const keys = Object.keys(value).sort(byCodePoints);
  return `{${keys.map((key) => `${JSON.stringify(key)}:${jsonText(value[key]!)}`).join(',')}}`;
}

/** Member names in the order of their UTF-8 bytes, which is the order of their code points. */
function byCodePoints(a: string, b: string): number {
  const left = Array.from(a, (c) => c.codePointAt(0)!);
  const right = Array.from(b, (c) => c.codePointAt(0)!);
  for (let i = 0; i < Math.min(left.length, right.length); i += 1) {
    if (left[i] !== right[i]) return left[i]! - right[i]!;
  }
  return left.length - right.length;
}

/**
 * A number as the host's library writes it back: written by JSON.stringify,
 * a number without a point or exponent is read as a whole number when it fits
 * 64 bits and written back digit for digit; any other is read as a double and
 * written with at least one decimal ("1.0") or a two-digit exponent ("1e+21").
 */
function numberText(value: number): string {
  const written = JSON.stringify(value);
  if (/^-?[0-9]+$/.test(written)) {
    const whole = BigInt(written);
    if (whole >= INT64_MIN && whole <= UINT64_MAX) return written;
  }
  const sign = value < 0 ? '-' : '';
  const magnitude = Math.abs(value);
  if (magnitude === 0) return `${sign}0.0`;
  const [mantissa, exponentText] = magnitude.toExponential().split('e') as [string, string];
  const digits = mantissa.replace('.', '');
  const k = digits.length;
  const point = Number(exponentText) + 1; // where the decimal point falls after the digits' start
  if (k <= point && point <= 15) return `${sign}${digits}${'0'.repeat(point - k)}.0`;
  if (point > 0 && point <= 15) return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
  if (point > -4 && point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  const exponent = point - 1;
  const shown = `${exponent < 0 ? '-' : '+'}${String(Math.abs(exponent)).padStart(2, '0')}`;
  return `${sign}${digits[0]}${k > 1 ? `.${digits.slice(1)}` : ''}e${shown}`;
}

/** A column's value in a result row, as the desktop bridge writes it. */
export function resultValue(value: number | string | Uint8Array | null): unknown {
  if (value === null) return null;
  // The host writes a non-finite real as null.
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string') return value;
  return Array.from(value);
}

/** Sets a row's member as the host's result does: a repeated name keeps its place and takes the later value. */
export function setMember(row: Record<string, unknown>, name: string, value: unknown): void {
  Object.defineProperty(row, name, { value, writable: true, enumerable: true, configurable: true });
}
