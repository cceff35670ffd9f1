// The data client's SqlBridge over SQLite compiled to WebAssembly: one
// in-memory database per connection text, migrated on its first load by the
// application's own migrations, answering execute, select and transaction by
// the desktop bridge's rules and with its texts.
//
// Where it cannot answer as the host does:
// - Text that is not valid UTF-8 (only a CAST from a blob makes such text)
//   comes back with one U+FFFD per broken sequence; the host writes one per
//   byte it cannot read.
// - PRAGMA journal_mode reads "memory", the host's file "wal".
// - The ledger's description of a migration is its file name in words; the
//   host keeps its own wording. Versions and checksums are the same.
// - A page's refused statements are found from their text (see
//   wasm-page-guard.ts), not by SQLite's authorizer.
// - The SQLite is sql.js's (3.54.1), not the system's (3.40.1 on Debian 12).
import type { ExecuteResult, SqlValue, TransactionOutcome } from '../host';
import { CONNECTION_TEXT, type SqlBridge } from '../database/database';
import { migrations as applicationMigrations, type MigrationText } from './wasm-migrations';
import { BridgeError, parameterPlaces, placeValues } from './wasm-parameters';
import { pageRefusal } from './wasm-page-guard';
import { bindingOf, resultValue, setMember } from './wasm-values';
import { DatabaseError, type Engine, type EngineStatement, type SqliteDatabase } from './wasm-engine';

// SQLite's white space: space, tab, line feed, vertical tab, form feed, carriage return.
const SPACE = /[\t\n\v\f\r ]/;

/** Where text resumes after white space and comments (and, with `semicolons`, empty statements). */
function skipBlank(sql: string, from: number, semicolons: boolean): number {
  let at = from;
  while (at < sql.length) {
    const c = sql[at]!;
    if (SPACE.test(c) || (semicolons && c === ';')) at += 1;
    else if (sql.startsWith('--', at)) {
      const end = sql.indexOf('\n', at);
      at = end < 0 ? sql.length : end + 1;
    } else if (sql.startsWith('/*', at)) {
      const end = sql.indexOf('*/', at + 2);
      at = end < 0 ? sql.length : end + 2;
    } else break;
  }
  return at;
}

function refuseNulBytes(sql: string): void {
  const at = sql.indexOf('\0');
  if (at >= 0) {
    // The host counts bytes of UTF-8.
    const bytes = new TextEncoder().encode(sql.slice(0, at)).length;
    throw new BridgeError(`invalid SQL text: a NUL byte at position ${bytes}`);
  }
}

/** Error texts cross the bridge as one line. */
function oneLine(failure: unknown): Error {
  const text = failure instanceof Error ? failure.message : String(failure);
  return new Error(text.replace(/[\r\n]/g, ' '));
}

function argumentError(name: string, command: string, why: string): BridgeError {
  return new BridgeError(`invalid args \`${name}\` for command \`${command}\`: ${why}`);
}

function valuesList(values: unknown, command: string): readonly unknown[] {
  if (values === null || values === undefined) return [];
  if (!Array.isArray(values)) throw argumentError('values', command, 'expected a list');
  return values;
}

function connectionText(db: unknown, command: string): string {
  if (db === undefined) throw argumentError('db', command, 'missing required key db');
  if (typeof db !== 'string') throw argumentError('db', command, 'expected a string');
  return db;
}

/** Prepares the first statement of `sql` as a page's connection does: refusing what a page may not run. */
function preparePageStatement(database: SqliteDatabase, sql: string): EngineStatement {
  const statement = database.prepare(sql);
  const refusal = pageRefusal(statement.text);
  if (refusal !== null) {
    statement.free();
    throw new DatabaseError(SQLITE_AUTH, `not authorized: ${refusal}`);
  }
  return statement;
}

const SQLITE_AUTH = 23;

function bindStatement(statement: EngineStatement, values: readonly unknown[]): void {
  const places = parameterPlaces(statement.text);
  statement.bind(placeValues(statement.text, places, values).map(bindingOf));
}

const LEDGER = `CREATE TABLE IF NOT EXISTS _schema_migrations (
    version BIGINT PRIMARY KEY,
    description TEXT NOT NULL,
    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    success BOOLEAN NOT NULL,
    checksum BLOB NOT NULL,
    execution_time BIGINT NOT NULL
)`;

/** A connection text as the host accepts it: "sqlite:" and a path that stays in the data folder. */
function checkConnectionText(text: string): void {
  const colon = text.indexOf(':');
  const name = colon < 0 ? '' : text.slice(colon + 1);
  const parts = name.split(/[\\/]/);
  const escapes =
    name === '' || name.startsWith('/') || name.startsWith('\\') || /^[A-Za-z]:/.test(name) || parts.includes('..');
  if (colon < 0 || text.slice(0, colon) !== 'sqlite' || escapes) {
    throw new BridgeError(`invalid connection url: ${text}`);
  }
}

/** The ledger's checksum of a migration: SHA-384 of its text, as the host records it. */
async function sha384Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-384', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** Options for a WebAssembly bridge. */
export interface WasmBridgeOptions {
  /**
   * The migrations of each connection text, run on its load. As in the host,
   * only the application's database has any; any other text opens empty.
   */
  migrations?: Readonly<Record<string, readonly MigrationText[]>>;
}

export function createWasmBridge(engine: Promise<Engine>, options: WasmBridgeOptions = {}): SqlBridge {
  const registered = options.migrations ?? { [CONNECTION_TEXT]: applicationMigrations };
  // Every database opened, and those whose load ended well: only these answer commands.
  const databases = new Map<string, SqliteDatabase>();
  const ready = new Map<string, SqliteDatabase>();
  const pending = new Map<string, Promise<void>>();

  async function migrate(database: SqliteDatabase, text: string): Promise<void> {
    const migrations = registered[text];
    if (migrations === undefined) return;
    database.exec(LEDGER);
    const applied = new Set(
      database.query('SELECT version FROM _schema_migrations').map((row) => Number(row[0])),
    );
    for (const migration of migrations) {
      if (applied.has(migration.version)) continue;
      const checksum = await sha384Hex(migration.sql);
      // One transaction per migration, with its ledger row, as the host applies them.
      database.exec('BEGIN IMMEDIATE');
      try {
        database.exec(migration.sql);
        database.run(
          `INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) VALUES (?, ?, TRUE, X'${checksum}', -1)`,
          [
            { kind: 'real', value: migration.version },
            { kind: 'text', text: migration.name.replace(/_/g, ' ') },
          ],
        );
        database.exec('COMMIT');
      } catch (failure) {
        if (database.inTransaction()) database.exec('ROLLBACK');
        if (failure instanceof BridgeError) throw failure;
        throw new BridgeError(
          `while executing migration ${migration.version}: ${failure instanceof Error ? failure.message : String(failure)}`,
        );
      }
    }
  }

  async function open(text: string): Promise<void> {
    let database = databases.get(text);
    if (!database) {
      database = (await engine).open();
      // A failed migration keeps what went before, and the next load goes on from there.
      databases.set(text, database);
    }
    await migrate(database, text);
    ready.set(text, database);
  }

  function loaded(text: string): SqliteDatabase {
    const database = ready.get(text);
    if (!database) throw new BridgeError(`database ${text} not loaded`);
    return database;
  }

  /** Runs each statement of `query` in turn, bound and ready to step. */
  function forEachStatement(database: SqliteDatabase, query: string, values: readonly unknown[], run: (s: EngineStatement) => void) {
    refuseNulBytes(query);
    let offset = skipBlank(query, 0, true);
    while (offset < query.length) {
      const statement = preparePageStatement(database, query.slice(offset));
      try {
        offset = skipBlank(query, offset + statement.text.length, true);
        bindStatement(statement, values);
        run(statement);
      } finally {
        statement.free();
      }
    }
  }

  /** A command leaves no transaction open: its writes would vanish later while the caller believes them kept. */
  function refuseOpenTransaction(database: SqliteDatabase): void {
    if (!database.inTransaction()) return;
    database.exec('ROLLBACK');
    throw new BridgeError('a transaction was left open at the end of the command; it was rolled back');
  }

  /** The changes of the statement just run: counted only when it changed rows at all. */
  function changesOf(database: SqliteDatabase, run: () => void): number {
    const before = database.totalChanges();
    run();
    return database.totalChanges() !== before ? database.changes() : 0;
  }

  function stepAll(statement: EngineStatement): void {
    while (statement.step()) {
      // Rows of a statement run for its effect are not read.
    }
  }

  return {
    async load(db) {
      try {
        const text = connectionText(db, 'load');
        checkConnectionText(text);
        // A load started while another migrates the same database waits for it.
        let opening = pending.get(text);
        if (!opening) {
          opening = open(text).finally(() => pending.delete(text));
          pending.set(text, opening);
        }
        await opening;
        return text;
      } catch (failure) {
        throw oneLine(failure);
      }
    },

    async execute(db, query, values): Promise<ExecuteResult> {
      try {
        const text = connectionText(db, 'execute');
        if (typeof query !== 'string') throw argumentError('query', 'execute', 'expected a string');
        const list = valuesList(values, 'execute');
        const database = loaded(text);
        let rowsAffected = 0;
        try {
          forEachStatement(database, query, list, (statement) => {
            rowsAffected += changesOf(database, () => stepAll(statement));
          });
        } catch (failure) {
          // A script whose statement fails inside its own transaction keeps nothing of it.
          if (database.inTransaction()) database.exec('ROLLBACK');
          throw failure;
        }
        refuseOpenTransaction(database);
        return { rowsAffected, lastInsertId: database.lastInsertRowid() };
      } catch (failure) {
        throw oneLine(failure);
      }
    },

    async select<Row>(db: string, query: string, values: readonly SqlValue[]): Promise<Row[]> {
      try {
        const text = connectionText(db, 'select');
        if (typeof query !== 'string') throw argumentError('query', 'select', 'expected a string');
        const list = valuesList(values, 'select');
        const database = loaded(text);
        const rows: Record<string, unknown>[] = [];
        try {
          forEachStatement(database, query, list, (statement) => {
            while (statement.step()) {
              const names = statement.columnNames();
              const cells = statement.row();
              const row: Record<string, unknown> = {};
              names.forEach((name, column) => setMember(row, name, resultValue(cells[column] ?? null)));
              rows.push(row);
            }
          });
        } catch (failure) {
          // The host's pool ends what a failed command left open.
          if (database.inTransaction()) database.exec('ROLLBACK');
          throw failure;
        }
        refuseOpenTransaction(database);
        return rows as Row[];
      } catch (failure) {
        throw oneLine(failure);
      }
    },

    async transaction(db, statements): Promise<TransactionOutcome> {
      try {
        const text = connectionText(db, 'transaction');
        // Read as the host reads them, after their trip as JSON (an undefined member is absent).
        const planned = planStatements(JSON.parse(JSON.stringify(statements ?? null)) as unknown);
        const database = loaded(text);
        if (database.inTransaction()) database.exec('ROLLBACK');
        database.exec('BEGIN IMMEDIATE');
        let committed = false;
        try {
          const results: ExecuteResult[] = [];
          for (const [index, plan] of planned.entries()) {
            const changes = runOne(database, plan, index);
            if (plan.expectChanges !== undefined && changes !== plan.expectChanges) {
              // Nothing is kept; the caller learns which condition failed and words it.
              return { committed: false, unmet: index, changes };
            }
            results.push({ rowsAffected: changes, lastInsertId: database.lastInsertRowid() });
          }
          database.exec('COMMIT');
          committed = true;
          return { committed: true, results };
        } finally {
          if (!committed && database.inTransaction()) database.exec('ROLLBACK');
        }
      } catch (failure) {
        throw oneLine(failure);
      }
    },
  };

  /** Runs one statement of a transaction; its text must hold exactly one. */
  function runOne(database: SqliteDatabase, plan: PlannedStatement, index: number): number {
    const start = skipBlank(plan.query, 0, false);
    const notOne = () =>
      new BridgeError(`statement ${index + 1} of a transaction must be exactly one statement`);
    if (start >= plan.query.length || plan.query[start] === ';') throw notOne();
    const statement = preparePageStatement(database, plan.query.slice(start));
    try {
      if (skipBlank(plan.query, start + statement.text.length, false) !== plan.query.length) throw notOne();
      bindStatement(statement, plan.values);
      return changesOf(database, () => stepAll(statement));
    } finally {
      statement.free();
    }
  }
}

interface PlannedStatement {
  query: string;
  values: readonly unknown[];
  expectChanges?: number;
}

const CONTROL_WORDS = new Set(['BEGIN', 'COMMIT', 'END', 'ROLLBACK', 'SAVEPOINT', 'RELEASE']);

/** The transaction is the command's: a statement that began, ended or split it would commit part of the work. */
function controlsTransaction(sql: string): boolean {
  const word = /^[A-Za-z]*/.exec(sql.slice(skipBlank(sql, 0, false)))![0].toUpperCase();
  return CONTROL_WORDS.has(word);
}

function planStatements(statements: unknown): PlannedStatement[] {
  const invalid = (why: string) => argumentError('statements', 'transaction', why);
  if (!Array.isArray(statements) || statements.length === 0) throw invalid('expected a list of statements');
  return statements.map((entry: unknown, index) => {
    const number = index + 1;
    const object = entry !== null && typeof entry === 'object' && !Array.isArray(entry) ? (entry as Record<string, unknown>) : null;
    if (object === null || !('query' in object) || object.query === undefined) {
      throw invalid(`statement ${number} has no \`query\``);
    }
    const query = object.query;
    if (typeof query !== 'string') throw invalid(`statement ${number} has a \`query\` that is not text`);
    refuseNulBytes(query);
    if (controlsTransaction(query)) {
      throw new BridgeError(
        `statement ${number} of a transaction may not begin or end one: the command holds the transaction`,
      );
    }
    const values = valuesList(object.values, 'transaction');
    const expected = object.expectChanges;
    if (expected === undefined || expected === null) return { query, values };
    if (typeof expected !== 'number' || !Number.isInteger(expected) || expected < 0) {
      throw invalid(`statement ${number} has an \`expectChanges\` that is not a count`);
    }
    return { query, values, expectChanges: expected };
  });
}

export { BridgeError, DatabaseError };
