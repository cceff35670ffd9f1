// What a page may not run, refused as the host's page connections refuse it:
// ATTACH, DETACH and VACUUM, and any PRAGMA but the reading forms listed. The
// host learns these from SQLite's authorizer, which the WebAssembly build does
// not export; here they are read from the prepared statement's own text.

// Read the connection's or the database's settings, only without a value.
const READING = new Set([
  'application_id', 'compile_options', 'data_version', 'encoding', 'foreign_keys', 'freelist_count', 'journal_mode',
  'page_count', 'page_size', 'query_only', 'schema_version', 'user_version', 'database_list', 'table_list',
]);
// Take a table, an index or a limit as their argument, and read.
const READING_WITH_ARGUMENT = new Set([
  'foreign_key_check', 'foreign_key_list', 'index_info', 'index_list', 'index_xinfo',
  'integrity_check', 'quick_check', 'table_info', 'table_xinfo',
]);

/** The statement's tokens that matter here: words, quoted names and text (unquoted), and punctuation. */
function tokens(sql: string): string[] {
  const list: string[] = [];
  let i = 0;
  while (i < sql.length) {
    const c = sql[i]!;
    if (/[\t\n\v\f\r ;]/.test(c)) i += 1;
    else if (sql.startsWith('--', i)) {
      const end = sql.indexOf('\n', i);
      i = end < 0 ? sql.length : end + 1;
    } else if (sql.startsWith('/*', i)) {
      const end = sql.indexOf('*/', i + 2);
      i = end < 0 ? sql.length : end + 2;
    } else if (c === "'" || c === '"' || c === '`' || c === '[') {
      const close = c === '[' ? ']' : c;
      let text = '';
      let at = i + 1;
      for (;;) {
        const end = sql.indexOf(close, at);
        if (end < 0) {
          text += sql.slice(at);
          at = sql.length;
          break;
        }
        text += sql.slice(at, end);
        at = end + 1;
        // A doubled quote stands for one.
        if (close !== ']' && sql[at] === close) {
          text += close;
          at += 1;
          continue;
        }
        break;
      }
      list.push(text);
      i = at;
    } else if (/[A-Za-z0-9_$\u0080-\uffff.]/.test(c)) {
      let end = i;
      while (end < sql.length && /[A-Za-z0-9_$\u0080-\uffff.]/.test(sql[end]!)) end += 1;
      list.push(sql.slice(i, end));
      i = end;
    } else {
      list.push(c);
      i += 1;
    }
  }
  return list;
}

/** Why a page may not run this statement, in the host's words; null when it may. */
export function pageRefusal(statement: string): string | null {
  const words = tokens(statement);
  const first = (words[0] ?? '').toUpperCase();
  if (first === 'ATTACH' || first === 'DETACH' || first === 'VACUUM') {
    return 'ATTACH, DETACH and VACUUM are not allowed from a page';
  }
  if (first !== 'PRAGMA') return null;
  // PRAGMA [schema.]name [= value | (value)]; the schema is not part of the name.
  let at = 1;
  let name = words[at] ?? '';
  if (name.includes('.')) name = name.slice(name.lastIndexOf('.') + 1);
  else if (words[at + 1] === '.') {
    at += 2;
    name = words[at] ?? '';
  }
  name = name.toLowerCase();
  let value: string | null = null;
  const next = words[at + 1];
  if (next === '=' || next === '(') {
    const sign = words[at + 2] === '-' || words[at + 2] === '+' ? words[at + 2] : '';
    const token = words[at + 2 + (sign ? 1 : 0)] ?? '';
    value = sign === '-' ? `-${token}` : token;
  }
  const reads = value === null ? READING.has(name) || READING_WITH_ARGUMENT.has(name) : READING_WITH_ARGUMENT.has(name);
  if (reads) return null;
  return `PRAGMA ${name}${value !== null ? ` = ${value}` : ''} is not allowed from a page`;
}
