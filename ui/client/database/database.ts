// The database behind DatabaseClient: opened lazily by the first operation,
// shared by every operation that starts while it opens, and opened again by
// the next operation after a failed open. Never closed.
import {
  sql as hostSql,
  type ExecuteResult,
  type SqlValue,
  type TransactionOutcome,
  type TransactionStatement,
} from '../host';

export const CONNECTION_TEXT = 'sqlite:tarnwick.db';

/** The bridge commands the client needs; the host's by default. */
export interface SqlBridge {
  load(db: string): Promise<string>;
  execute(db: string, query: string, values: readonly SqlValue[]): Promise<ExecuteResult>;
  select<Row>(db: string, query: string, values: readonly SqlValue[]): Promise<Row[]>;
  transaction(db: string, statements: readonly TransactionStatement[]): Promise<TransactionOutcome>;
}

/** A statement of a write that is kept whole or not at all. */
export interface Step {
  query: string;
  params?: readonly Param[];
  /** The whole write is dropped unless this statement changes exactly this many rows. */
  expectChanges?: number;
}

/** What a caller may pass as a parameter: dates become their ISO text, undefined becomes null. */
export type Param = SqlValue | Date | undefined;

function toSqlValue(value: Param): SqlValue {
  if (value === undefined) return null;
  if (value instanceof Date) return value.toISOString();
  return value;
}

export class Database {
  private handle: Promise<string> | null = null;

  constructor(
    private readonly bridge: SqlBridge = hostSql,
    private readonly connection: string = CONNECTION_TEXT,
  ) {}

  /** The open database's handle, opening it on first use. */
  open(): Promise<string> {
    if (this.handle === null) {
      const pending = this.bridge.load(this.connection);
      this.handle = pending;
      // A failed open is forgotten, so the next operation tries again.
      pending.catch(() => {
        if (this.handle === pending) this.handle = null;
      });
    }
    return this.handle;
  }

  async execute(query: string, params: readonly Param[] = []): Promise<ExecuteResult> {
    const db = await this.open();
    return this.bridge.execute(db, query, params.map(toSqlValue));
  }

  async select<Row>(query: string, params: readonly Param[] = []): Promise<Row[]> {
    const db = await this.open();
    return this.bridge.select<Row>(db, query, params.map(toSqlValue));
  }

  /** Runs the steps in one transaction: all are kept, or none. */
  async transaction(steps: readonly Step[]): Promise<TransactionOutcome> {
    const db = await this.open();
    return this.bridge.transaction(
      db,
      steps.map(({ query, params = [], expectChanges }) => ({
        query,
        values: params.map(toSqlValue),
        ...(expectChanges === undefined ? {} : { expectChanges }),
      })),
    );
  }
}
