// SQLite compiled to WebAssembly (sql.js), reduced to what the bridge needs:
// in-memory databases with foreign keys on, statements one at a time, and
// failures in the host's form. sql.js's own API leaves out a few of SQLite's
// functions; where it does, the comment says how the same answer is reached.
import type { SqlJsDatabase, SqlJsStatement, SqlJsStatic, SqlJsValue } from 'sql.js';
import type { Binding } from './wasm-values';

/** A failure SQLite reported, in the host's one-line form. */
export class DatabaseError extends Error {
  constructor(
    readonly code: number,
    readonly sqliteMessage: string,
  ) {
    super(`error returned from database: (code: ${code}) ${sqliteMessage}`);
  }
}

export interface EngineStatement {
  /** The statement's own text, from where it was prepared to the end of its semicolon. */
  readonly text: string;
  /** Binds every place, in order (index k is place k + 1). */
  bind(bindings: readonly Binding[]): void;
  step(): boolean;
  columnNames(): string[];
  row(): SqlJsValue[];
  free(): void;
}

export interface SqliteDatabase {
  /** Prepares the first statement of `sql`, which must not start with white space or a semicolon. */
  prepare(sql: string): EngineStatement;
  /** Runs a script whose rows are not wanted. */
  exec(sql: string): void;
  run(sql: string, bindings: readonly Binding[]): void;
  query(sql: string): SqlJsValue[][];
  totalChanges(): number;
  changes(): number;
  lastInsertRowid(): number;
  inTransaction(): boolean;
}

export interface Engine {
  open(): SqliteDatabase;
}

/** The address of the database's SQLite handle, which sql.js keeps as its `db`. */
function databaseHandle(db: SqlJsDatabase): number {
  const value = (db as unknown as Record<string, unknown>).db;
  if (typeof value !== 'number') throw new Error('this build of sql.js keeps no database handle');
  return value;
}

/**
 * The address of a statement's SQLite handle. sql.js's minified build renames
 * the member holding it, but keeps every open statement in a table of the
 * database keyed by that address.
 */
function statementHandle(db: SqlJsDatabase, statement: SqlJsStatement): number {
  for (const member of Object.values(db as unknown as Record<string, unknown>)) {
    if (member === null || typeof member !== 'object') continue;
    for (const [address, entry] of Object.entries(member)) {
      if (entry === statement) return Number(address);
    }
  }
  throw new Error('this build of sql.js keeps no table of its statements');
}

export function sqlJsEngine(sqlite: SqlJsStatic): Engine {
  return {
    open() {
      const db = new sqlite.Database();
      const dbHandle = databaseHandle(db);
      /** Runs `work`, turning sql.js's bare message into the host's text with SQLite's extended code. */
      const reported = <T>(work: () => T): T => {
        try {
          return work();
        } catch (failure) {
          if (failure instanceof DatabaseError) throw failure;
          const message = failure instanceof Error ? failure.message : String(failure);
          throw new DatabaseError(sqlite._sqlite3_extended_errcode(dbHandle), message);
        }
      };
      const single = (sql: string): number => Number(db.exec(sql)[0]?.values[0]?.[0] ?? 0);

      const wrap = (statement: SqlJsStatement): EngineStatement => ({
        text: statement.getSQL(),
        bind(bindings) {
          // sql.js binds a whole number as INTEGER; the host binds every number as REAL,
          // so numbers are bound here through SQLite's own sqlite3_bind_double.
          statement.bind(bindings.map((binding) => (binding.kind === 'text' ? binding.text : null)));
          const handle = statementHandle(db, statement);
          bindings.forEach((binding, index) => {
            if (binding.kind !== 'real') return;
            const rc = sqlite._sqlite3_bind_double(handle, index + 1, binding.value);
            if (rc !== 0) throw new DatabaseError(rc, `binding parameter ${index + 1} failed`);
          });
        },
        step: () => reported(() => statement.step()),
        columnNames: () => statement.getColumnNames(),
        row: () => statement.get(),
        free: () => {
          statement.free();
        },
      });

      const database: SqliteDatabase = {
        prepare: (sql) => wrap(reported(() => db.prepare(sql))),
        exec: (sql) => {
          reported(() => db.run(sql));
        },
        run(sql, bindings) {
          const statement = database.prepare(sql);
          try {
            statement.bind(bindings);
            while (statement.step()) {
              // Run for its effect.
            }
          } finally {
            statement.free();
          }
        },
        query: (sql) => reported(() => db.exec(sql)[0]?.values ?? []),
        // sql.js has no total_changes, changes64 or last_insert_rowid of its
        // own: SQLite's SQL functions of the same names answer alike.
        totalChanges: () => single('SELECT total_changes()'),
        changes: () => db.getRowsModified(),
        lastInsertRowid: () => single('SELECT last_insert_rowid()'),
        inTransaction() {
          // Nor sqlite3_get_autocommit: a BEGIN is refused only inside a transaction.
          try {
            db.run('BEGIN');
          } catch {
            return true;
          }
          db.run('ROLLBACK');
          return false;
        },
      };
      // As the host's connections: foreign keys on, and recursive triggers off
      // (sql.js's build lists DEFAULT_RECURSIVE_TRIGGERS among its options, so
      // the setting is not left to the build).
      database.exec('PRAGMA foreign_keys = ON; PRAGMA recursive_triggers = OFF');
      return database;
    },
  };
}
