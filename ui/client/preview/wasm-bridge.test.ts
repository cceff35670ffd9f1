// One table of bridge cases, run over the test host's bridge (the C++ one, on
// a real SQLite file) and over the WebAssembly one: each case must end the
// same on both, and as the table says, so a difference between the two
// bridges or the two SQLites shows as a failing case.
import { describe, expect, it } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import { sqlBridge } from '../host';
import { CONNECTION_TEXT, type SqlBridge } from '../database/database';
import { createWasmBridge } from './wasm-bridge';
import { nodeEngine } from './wasm-engine-node';

const host = useDevhost();

type Outcome = { ok: unknown } | { error: string };

async function settle(work: Promise<unknown>): Promise<Outcome> {
  try {
    return { ok: await work };
  } catch (failure) {
    return { error: failure instanceof Error ? failure.message : String(failure) };
  }
}

const wasm = createWasmBridge(nodeEngine());
const bridges: Record<'host' | 'wasm', () => SqlBridge> = {
  host: () => sqlBridge(host.invoke),
  wasm: () => wasm,
};

let scratch = 0;
/** A new, empty database on both bridges (no migrations belong to its name). */
async function scratchDatabases(): Promise<Record<'host' | 'wasm', string>> {
  scratch += 1;
  const text = `sqlite:scratch-${scratch}.db`;
  return { host: await bridges.host().load(text), wasm: await bridges.wasm().load(text) };
}

/** A case: setup script, then the work whose outcome is compared. */
interface BridgeCase {
  title: string;
  setup?: string;
  work: (bridge: SqlBridge, db: string) => Promise<unknown>;
  expected: Outcome;
}

const select = (query: string, values: unknown[] = []) => (bridge: SqlBridge, db: string) =>
  bridge.select(db, query, values as never);
const execute = (query: string, values: unknown[] = []) => (bridge: SqlBridge, db: string) =>
  bridge.execute(db, query, values as never);
/** An execute, then what the table holds. */
const executeThenRead = (query: string, read: string, values: unknown[] = []) => async (bridge: SqlBridge, db: string) => ({
  result: await settle(bridge.execute(db, query, values as never)),
  rows: await bridge.select(db, read, []),
});
const error = (text: string): Outcome => ({ error: text });
const rows = (...list: Record<string, unknown>[]): Outcome => ({ ok: list });
const database = (code: number, text: string) => error(`error returned from database: (code: ${code}) ${text}`);

const cases: BridgeCase[] = [
  // Parameters
  {
    title: '?N and $N take the N-th value, again where repeated',
    work: select('SELECT ?2 AS a, $1 AS b, ?2 AS c', ['one', 'two']),
    expected: rows({ a: 'two', b: 'one', c: 'two' }),
  },
  {
    title: 'bare ? take the values in turn',
    work: select('SELECT ? AS a, ? AS b, ? AS c', ['x', 'y', 'z']),
    expected: rows({ a: 'x', b: 'y', c: 'z' }),
  },
  {
    title: 'bare ? fill the gaps below a ?N in order, then the places after it',
    work: select('SELECT ? AS a, ?3 AS c, ? AS d', ['v1', 'v2', 'v3', 'v4']),
    expected: rows({ a: 'v1', c: 'v3', d: 'v3' }),
  },
  {
    title: 'a ? inside quotes or comments is no parameter',
    work: select("SELECT '?1' AS q, ?1 AS p -- ?2\n /* ?3 */", ['real']),
    expected: rows({ q: '?1', p: 'real' }),
  },
  {
    title: '?N sharing its place with an earlier $N is refused',
    work: select('SELECT $2 AS a, ?1 AS b', [1, 2]),
    expected: error('SQL parameter ?1 shares its place with $2; write each parameter in one form'),
  },
  {
    title: 'a named parameter is refused',
    work: select('SELECT :name AS a', ['x']),
    expected: error('unsupported SQL parameter format: :name'),
  },
  {
    title: 'too few values for ?N names the parameter',
    work: select('SELECT ?1 AS a, ?3 AS b', ['x']),
    expected: error('no value given for SQL parameter ?3 (1 values)'),
  },
  {
    title: 'too few values for bare ? says so',
    work: select('SELECT ? AS a, ? AS b', ['x']),
    expected: error('no value given for SQL parameter ? (1 values)'),
  },
  {
    title: 'extra values are ignored',
    work: select('SELECT ? AS a', ['x', 'y']),
    expected: rows({ a: 'x' }),
  },
  // Values in
  {
    title: 'null, text and every number bind as NULL, TEXT and REAL; the rest as JSON text',
    work: select('SELECT typeof(?) AS a, typeof(?) AS b, typeof(?) AS c, typeof(?) AS d, typeof(?) AS e, typeof(?) AS f', [
      null,
      'text',
      3,
      2.5,
      true,
      [1],
    ]),
    expected: rows({ a: 'null', b: 'text', c: 'real', d: 'real', e: 'text', f: 'text' }),
  },
  {
    title: 'a whole number stored in a TEXT column keeps its decimal point',
    setup: 'CREATE TABLE t (x TEXT, y INTEGER, z)',
    work: executeThenRead('INSERT INTO t VALUES (?, ?, ?)', 'SELECT x, y, z, typeof(z) AS zt FROM t', [3, 3, 3]),
    expected: { ok: { result: { ok: { rowsAffected: 1, lastInsertId: 1 } }, rows: [{ x: '3.0', y: 3, z: 3, zt: 'real' }] } },
  },
  {
    title: 'booleans, lists and objects bind as compact JSON with sorted members',
    work: select('SELECT ? AS t, ? AS f, ? AS o', [true, false, { b: [1, 'two', null], a: { d: 1, c: 2 } }]),
    expected: rows({ t: 'true', f: 'false', o: '{"a":{"c":2,"d":1},"b":[1,"two",null]}' }),
  },
  {
    title: 'numbers inside JSON are written as the host writes them',
    work: select('SELECT ? AS j', [[1, 1.5, 1e21, 1e-7, 1e20, -0, 0.001, 123.25, 2 ** 63]]),
    expected: rows({ j: '[1,1.5,1e+21,1e-07,1e+20,0,0.001,123.25,9223372036854776000]' }),
  },
  {
    title: 'text with quotes, new lines and non-ASCII letters arrives as written',
    work: select('SELECT ? AS a, length(?) AS n', ['it\u2019s "x"\n\u00e9\u{1F600}', 'it\u2019s "x"\n\u00e9\u{1F600}']),
    expected: rows({ a: 'it\u2019s "x"\n\u00e9\u{1F600}', n: 11 }),
  },
  // Values out
  {
    title: 'integers, reals, text, blobs and NULL come back as the host writes them',
    work: select("SELECT 42 AS i, -1.25 AS r, 'abc' AS t, x'00ff10' AS b, NULL AS n, x'' AS e, 9007199254740993 AS big"),
    expected: rows({ i: 42, r: -1.25, t: 'abc', b: [0, 255, 16], n: null, e: [], big: 9007199254740992 }),
  },
  {
    title: 'an infinite real comes back as null',
    work: select('SELECT 1e999 AS inf, -1e999 AS neg'),
    expected: rows({ inf: null, neg: null }),
  },
  {
    title: 'a repeated column name keeps its first place and takes the later value',
    work: async (bridge, db) => {
      const [row] = await bridge.select<Record<string, unknown>>(db, 'SELECT 1 AS a, 2 AS b, 3 AS a', []);
      return { keys: Object.keys(row!), row };
    },
    expected: { ok: { keys: ['a', 'b'], row: { a: 3, b: 2 } } },
  },
  {
    title: 'a script of several selects answers with all their rows',
    work: select("SELECT 1 AS a; ; SELECT 'x' AS b UNION ALL SELECT 'y'"),
    expected: rows({ a: 1 }, { b: 'x' }, { b: 'y' }),
  },
  // Counts
  {
    title: 'execute counts the rows each statement of a script changed, and the last insert id',
    setup: 'CREATE TABLE t (id INTEGER PRIMARY KEY, x)',
    work: execute(
      'INSERT INTO t (x) VALUES (1); INSERT INTO t (x) VALUES (2), (3); CREATE TABLE u (a); UPDATE t SET x = x + 1; SELECT * FROM t',
    ),
    expected: { ok: { rowsAffected: 6, lastInsertId: 3 } },
  },
  {
    title: 'a statement that changes nothing adds nothing, even after one that did',
    setup: 'CREATE TABLE t (id INTEGER PRIMARY KEY, x); INSERT INTO t (x) VALUES (1), (2)',
    work: execute('DELETE FROM t WHERE x = 1; DELETE FROM t WHERE x = 99; CREATE INDEX t_x ON t (x)'),
    // The last insert id is the connection's: the setup's second row.
    expected: { ok: { rowsAffected: 1, lastInsertId: 2 } },
  },
  {
    title: "a trigger's own changes are not counted",
    setup:
      'CREATE TABLE t (x); CREATE TABLE log (y); CREATE TRIGGER t_log AFTER INSERT ON t BEGIN INSERT INTO log VALUES (NEW.x); INSERT INTO log VALUES (NEW.x); END',
    work: executeThenRead('INSERT INTO t VALUES (7)', 'SELECT count(*) AS n FROM log'),
    expected: { ok: { result: { ok: { rowsAffected: 1, lastInsertId: 1 } }, rows: [{ n: 2 }] } },
  },
  {
    title: 'a trigger does not fire itself again (recursive triggers are off)',
    setup:
      'CREATE TABLE t (x); CREATE TABLE log (y); INSERT INTO t VALUES (0); CREATE TRIGGER t_up AFTER UPDATE ON t BEGIN INSERT INTO log VALUES (NEW.x); UPDATE t SET x = x + 1 WHERE x < 5; END',
    work: executeThenRead('UPDATE t SET x = 1', 'SELECT (SELECT count(*) FROM log) AS logged, (SELECT x FROM t) AS x'),
    expected: { ok: { result: { ok: { rowsAffected: 1, lastInsertId: 1 } }, rows: [{ logged: 1, x: 2 }] } },
  },
  // SQLite's failures
  {
    title: 'a UNIQUE failure',
    setup: 'CREATE TABLE t (a UNIQUE); INSERT INTO t VALUES (1)',
    work: execute('INSERT INTO t VALUES (1)'),
    expected: database(2067, 'UNIQUE constraint failed: t.a'),
  },
  {
    title: 'a PRIMARY KEY failure',
    setup: 'CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1)',
    work: execute('INSERT INTO t VALUES (1)'),
    expected: database(1555, 'UNIQUE constraint failed: t.id'),
  },
  {
    title: 'a CHECK failure',
    setup: 'CREATE TABLE t (a INTEGER CHECK (a > 0))',
    work: execute('INSERT INTO t VALUES (0)'),
    expected: database(275, 'CHECK constraint failed: a > 0'),
  },
  {
    title: 'a named CHECK failure',
    setup: 'CREATE TABLE t (a INTEGER, CONSTRAINT positive CHECK (a > 0))',
    work: execute('INSERT INTO t VALUES (0)'),
    expected: database(275, 'CHECK constraint failed: positive'),
  },
  {
    title: 'a NOT NULL failure',
    setup: 'CREATE TABLE t (a NOT NULL)',
    work: execute('INSERT INTO t VALUES (?)', [null]),
    expected: database(1299, 'NOT NULL constraint failed: t.a'),
  },
  {
    title: 'a FOREIGN KEY failure (foreign keys are on)',
    setup: 'CREATE TABLE p (id INTEGER PRIMARY KEY); CREATE TABLE c (p INTEGER REFERENCES p (id))',
    work: execute('INSERT INTO c VALUES (5)'),
    expected: database(787, 'FOREIGN KEY constraint failed'),
  },
  {
    title: 'a cascade deletes the children',
    setup:
      'CREATE TABLE p (id INTEGER PRIMARY KEY); CREATE TABLE c (p INTEGER REFERENCES p (id) ON DELETE CASCADE); INSERT INTO p VALUES (1); INSERT INTO c VALUES (1), (1)',
    work: executeThenRead('DELETE FROM p', 'SELECT count(*) AS n FROM c'),
    expected: { ok: { result: { ok: { rowsAffected: 1, lastInsertId: 2 } }, rows: [{ n: 0 }] } },
  },
  {
    title: 'a STRICT table refuses a value of the wrong type',
    setup: 'CREATE TABLE t (a INTEGER) STRICT',
    work: execute('INSERT INTO t VALUES (?)', ['many']),
    expected: database(3091, 'cannot store TEXT value in INTEGER column t.a'),
  },
  {
    title: 'a syntax error',
    work: select('SELEC 1'),
    expected: database(1, 'near "SELEC": syntax error'),
  },
  {
    title: 'an unknown table',
    work: select('SELECT * FROM nowhere'),
    expected: database(1, 'no such table: nowhere'),
  },
  {
    title: 'a NUL byte in the text is refused',
    work: select('SELECT 1\0'),
    expected: error('invalid SQL text: a NUL byte at position 8'),
  },
  // What a page may not run
  {
    title: 'a PRAGMA that sets is refused',
    work: execute('PRAGMA foreign_keys = OFF'),
    expected: database(23, 'not authorized: PRAGMA foreign_keys = OFF is not allowed from a page'),
  },
  {
    title: 'an unknown PRAGMA is refused by its name',
    work: select("PRAGMA main.Recursive_Triggers('yes')"),
    expected: database(23, 'not authorized: PRAGMA recursive_triggers = yes is not allowed from a page'),
  },
  {
    title: 'a PRAGMA that reads is allowed',
    setup: 'CREATE TABLE t (a TEXT NOT NULL)',
    work: select('PRAGMA table_info(t)'),
    expected: rows({ cid: 0, name: 'a', type: 'TEXT', notnull: 1, dflt_value: null, pk: 0 }),
  },
  {
    title: 'ATTACH is refused',
    work: execute("ATTACH ':memory:' AS other"),
    expected: database(23, 'not authorized: ATTACH, DETACH and VACUUM are not allowed from a page'),
  },
  // Scripts and their transactions
  {
    title: 'a script that fails inside its own transaction keeps nothing of it',
    setup: 'CREATE TABLE t (a UNIQUE)',
    work: executeThenRead('BEGIN; INSERT INTO t VALUES (1); INSERT INTO t VALUES (1); COMMIT', 'SELECT count(*) AS n FROM t'),
    expected: { ok: { result: database(2067, 'UNIQUE constraint failed: t.a'), rows: [{ n: 0 }] } },
  },
  {
    title: 'a script without a transaction keeps the statements before the failing one',
    setup: 'CREATE TABLE t (a UNIQUE)',
    work: executeThenRead('INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); INSERT INTO t VALUES (1)', 'SELECT a FROM t ORDER BY a'),
    expected: { ok: { result: database(2067, 'UNIQUE constraint failed: t.a'), rows: [{ a: 1 }, { a: 2 }] } },
  },
  {
    title: 'a script that leaves its transaction open is rolled back and refused',
    setup: 'CREATE TABLE t (a)',
    work: executeThenRead('BEGIN; INSERT INTO t VALUES (1)', 'SELECT count(*) AS n FROM t'),
    expected: {
      ok: {
        result: error('a transaction was left open at the end of the command; it was rolled back'),
        rows: [{ n: 0 }],
      },
    },
  },
  // The transaction command
  {
    title: 'a transaction keeps every statement and reports each one',
    setup: 'CREATE TABLE t (id INTEGER PRIMARY KEY, a)',
    work: (bridge, db) =>
      bridge.transaction(db, [
        { query: 'INSERT INTO t (a) VALUES (?)', values: ['x'] },
        { query: 'INSERT INTO t (a) VALUES (?), (?)', values: ['y', 'z'], expectChanges: 2 },
        { query: 'UPDATE t SET a = upper(a)', values: [] },
        { query: 'SELECT * FROM t', values: [] },
      ]),
    expected: {
      ok: {
        committed: true,
        results: [
          { rowsAffected: 1, lastInsertId: 1 },
          { rowsAffected: 2, lastInsertId: 3 },
          { rowsAffected: 3, lastInsertId: 3 },
          { rowsAffected: 0, lastInsertId: 3 },
        ],
      },
    },
  },
  {
    title: 'an unmet expectChanges keeps nothing and names the statement',
    setup: 'CREATE TABLE t (id INTEGER PRIMARY KEY, a)',
    work: async (bridge, db) => ({
      outcome: await bridge.transaction(db, [
        { query: 'INSERT INTO t (a) VALUES (1)', values: [] },
        { query: 'UPDATE t SET a = 2 WHERE id = ?', values: [99], expectChanges: 1 },
      ]),
      rows: await bridge.select(db, 'SELECT count(*) AS n FROM t', []),
    }),
    expected: { ok: { outcome: { committed: false, unmet: 1, changes: 0 }, rows: [{ n: 0 }] } },
  },
  {
    title: 'a failing statement keeps nothing of the transaction',
    setup: 'CREATE TABLE t (a UNIQUE)',
    work: async (bridge, db) => ({
      outcome: await settle(
        bridge.transaction(db, [
          { query: 'INSERT INTO t VALUES (1)', values: [] },
          { query: 'INSERT INTO t VALUES (1)', values: [] },
        ]),
      ),
      rows: await bridge.select(db, 'SELECT count(*) AS n FROM t', []),
    }),
    expected: { ok: { outcome: database(2067, 'UNIQUE constraint failed: t.a'), rows: [{ n: 0 }] } },
  },
  {
    title: 'a statement that begins a transaction is refused',
    work: (bridge, db) => bridge.transaction(db, [{ query: ' /* x */ begin immediate', values: [] }]),
    expected: error('statement 1 of a transaction may not begin or end one: the command holds the transaction'),
  },
  {
    title: 'two statements in one are refused',
    work: (bridge, db) =>
      bridge.transaction(db, [
        { query: 'SELECT 1', values: [] },
        { query: 'SELECT 1; SELECT 2', values: [] },
      ]),
    expected: error('statement 2 of a transaction must be exactly one statement'),
  },
  {
    title: 'an empty statement is refused',
    work: (bridge, db) => bridge.transaction(db, [{ query: ' -- nothing\n', values: [] }]),
    expected: error('statement 1 of a transaction must be exactly one statement'),
  },
  {
    title: 'a trailing semicolon and comment are one statement',
    work: (bridge, db) => bridge.transaction(db, [{ query: 'SELECT 1; -- done', values: [] }]),
    expected: { ok: { committed: true, results: [{ rowsAffected: 0, lastInsertId: 0 }] } },
  },
  {
    title: 'an empty list of statements is refused',
    work: (bridge, db) => bridge.transaction(db, []),
    expected: error('invalid args `statements` for command `transaction`: expected a list of statements'),
  },
  {
    title: 'an expectChanges that is not a count is refused',
    work: (bridge, db) => bridge.transaction(db, [{ query: 'SELECT 1', values: [], expectChanges: 1.5 }]),
    expected: error('invalid args `statements` for command `transaction`: statement 1 has an `expectChanges` that is not a count'),
  },
  {
    title: 'a statement without a query is refused',
    work: (bridge, db) => bridge.transaction(db, [{ values: [] } as never]),
    expected: error('invalid args `statements` for command `transaction`: statement 1 has no `query`'),
  },
  // Loading
  {
    title: 'a database not loaded is named',
    work: (bridge) => bridge.select('sqlite:never-loaded.db', 'SELECT 1', []),
    expected: error('database sqlite:never-loaded.db not loaded'),
  },
  {
    title: 'a connection text leaving the data folder is refused',
    work: (bridge) => bridge.load('sqlite:../elsewhere.db'),
    expected: error('invalid connection url: sqlite:../elsewhere.db'),
  },
];

describe('both bridges answer alike', () => {
  it.each(cases)('$title', async ({ setup, work, expected }) => {
    const db = await scratchDatabases();
    const outcomes: Record<string, Outcome> = {};
    for (const kind of ['host', 'wasm'] as const) {
      if (setup) await bridges[kind]().execute(db[kind], setup, []);
      outcomes[kind] = await settle(work(bridges[kind](), db[kind]));
    }
    expect({ wasm: outcomes.wasm }).toEqual({ wasm: outcomes.host });
    expect(outcomes.host).toEqual(expected);
  });
});

describe("the application's database", () => {
  it('is migrated to the same schema, with foreign keys on', async () => {
    const read = async (bridge: SqlBridge) => {
      const db = await bridge.load(CONNECTION_TEXT);
      return {
        schema: await bridge.select(db, 'SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name', []),
        ledger: await bridge.select(db, 'SELECT version, hex(checksum) AS checksum FROM _schema_migrations ORDER BY version', []),
        foreignKeys: await bridge.select(db, 'PRAGMA foreign_keys', []),
      };
    };
    const [onHost, inWasm] = [await read(bridges.host()), await read(bridges.wasm())];
    expect(onHost.schema.length).toBeGreaterThan(20);
    expect(inWasm).toEqual(onHost);
  });
});
