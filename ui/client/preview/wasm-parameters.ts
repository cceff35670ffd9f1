// Which value goes to which parameter place of one statement, by the desktop
// bridge's rules: "$N" and "?N" take the N-th value, a bare "?" the next, and
// anything else is refused with the desktop's own texts. The WebAssembly build
// does not export sqlite3_bind_parameter_name, so the places are laid out here
// from the statement's text as SQLite's tokenizer and parser number them.

/** A failure of the bridge itself, reported with the bare text as the desktop does. */
export class BridgeError extends Error {}

/** The name of each parameter place, 1-based as SQLite counts them; null for a bare "?". */
export function parameterPlaces(sql: string): (string | null)[] {
  const names: (string | null)[] = [];
  const byName = new Map<string, number>();
  let count = 0;
  const place = (at: number, name: string | null) => {
    while (names.length < at) names.push(null);
    if (name !== null && names[at - 1] === null) names[at - 1] = name;
  };
  for (const token of variables(sql)) {
    if (token === '?') {
      count += 1;
      place(count, null);
    } else if (token.startsWith('?')) {
      const at = Number(token.slice(1));
      // SQLite refuses a number out of range when preparing; the statement never gets here.
      if (!Number.isSafeInteger(at) || at < 1) continue;
      if (at > count) count = at;
      place(at, token);
    } else {
      let at = byName.get(token);
      if (at === undefined) {
        count += 1;
        at = count;
        byName.set(token, at);
      }
      place(at, token);
    }
  }
  while (names.length < count) names.push(null);
  return names;
}

const isIdChar = (c: string) => /[A-Za-z0-9_$]/.test(c) || c.charCodeAt(0) >= 0x80;
const isSpace = (c: string | undefined) => c !== undefined && /[ \t\n\f\r]/.test(c);

/** The parameter tokens of `sql` in the order written, outside quotes and comments. */
function* variables(sql: string): Generator<string> {
  let i = 0;
  const skipTo = (from: number, end: string) => {
    const at = sql.indexOf(end, from);
    return at < 0 ? sql.length : at + end.length;
  };
  while (i < sql.length) {
    const c = sql[i]!;
    if (c === "'" || c === '"' || c === '`') {
      // A doubled quote ends one quoted run and starts the next: the same text.
      i = skipTo(i + 1, c);
    } else if (c === '[') {
      i = skipTo(i + 1, ']');
    } else if (c === '-' && sql[i + 1] === '-') {
      i = skipTo(i + 2, '\n');
    } else if (c === '/' && sql[i + 1] === '*') {
      i = skipTo(i + 2, '*/');
    } else if (c === '?') {
      let end = i + 1;
      while (end < sql.length && /[0-9]/.test(sql[end]!)) end += 1;
      yield sql.slice(i, end);
      i = end;
    } else if (c === '$' || c === '@' || c === ':' || c === '#') {
      let end = i + 1;
      let letters = 0;
      while (end < sql.length) {
        const d = sql[end]!;
        if (isIdChar(d)) {
          letters += 1;
          end += 1;
        } else if (d === '(' && letters > 0) {
          // A Tcl-style name: "$a(b)" runs to the closing parenthesis.
          end += 1;
          while (end < sql.length && !isSpace(sql[end]) && sql[end] !== ')') end += 1;
          if (sql[end] === ')') end += 1;
          break;
        } else if (d === ':' && sql[end + 1] === ':') {
          end += 2;
        } else {
          break;
        }
      }
      if (letters > 0) yield sql.slice(i, end);
      i = Math.max(end, i + 1);
    } else if (isIdChar(c)) {
      // A word: a "$" inside it belongs to the word.
      while (i < sql.length && isIdChar(sql[i]!)) i += 1;
    } else {
      i += 1;
    }
  }
}

/** The value number a "?N" or "$N" name stands for; 0 for any other name. */
function numberedParameter(name: string): number {
  if (name.length < 2 || (name[0] !== '?' && name[0] !== '$')) return 0;
  const digits = name.slice(1);
  if (!/^[0-9]+$/.test(digits)) return 0;
  const number = Number(digits);
  return Number.isSafeInteger(number) ? number : 0;
}

/** The numbers of the "?N" written in `sql`, scanned as the desktop bridge scans them. */
function numberedQuestionMarks(sql: string): number[] {
  const numbers: number[] = [];
  const skipPast = (from: number, end: string) => {
    const at = sql.indexOf(end, from);
    return at < 0 ? sql.length : at + end.length;
  };
  for (let i = 0; i < sql.length; ) {
    const c = sql[i]!;
    if (c === "'" || c === '"' || c === '`') i = skipPast(i + 1, c);
    else if (c === '[') i = skipPast(i + 1, ']');
    else if (c === '-' && sql[i + 1] === '-') i = skipPast(i + 2, '\n');
    else if (c === '/' && sql[i + 1] === '*') i = skipPast(i + 2, '*/');
    else if (c === '?') {
      let end = i + 1;
      while (end < sql.length && /[0-9]/.test(sql[end]!)) end += 1;
      const number = end > i + 1 ? Number(sql.slice(i + 1, end)) : 0;
      if (number > 0 && Number.isSafeInteger(number)) numbers.push(number);
      i = end;
    } else i += 1;
  }
  return numbers;
}

/**
 * The value of each place of a statement, taken from `values`: index k of the
 * result is the value of place k + 1. Throws the desktop bridge's refusals.
 */
export function placeValues<V>(sql: string, places: readonly (string | null)[], values: readonly V[]): V[] {
  const count = places.length;
  if (count === 0) return [];
  if (sql.includes('?')) {
    // "$2 ... ?1" puts both in place 1, where one value cannot serve both.
    for (const number of numberedQuestionMarks(sql)) {
      if (number > count) continue;
      const name = places[number - 1] ?? null;
      if (name !== null && numberedParameter(name) === number) continue;
      throw new BridgeError(
        `SQL parameter ?${number} shares its place with ${name ?? '?'}; write each parameter in one form`,
      );
    }
  }
  const missing = (shown: string) =>
    new BridgeError(`no value given for SQL parameter ${shown} (${values.length} values)`);
  const bound: V[] = new Array<V>(count);
  const anonymous: number[] = [];
  places.forEach((name, index) => {
    if (name === null) {
      anonymous.push(index);
      return;
    }
    const number = numberedParameter(name);
    if (number === 0) throw new BridgeError(`unsupported SQL parameter format: ${name}`);
    if (number > values.length) throw missing(name);
    bound[index] = values[number - 1]!;
  });
  anonymous.forEach((index, next) => {
    if (next >= values.length) throw missing('?');
    bound[index] = values[next]!;
  });
  return bound;
}
