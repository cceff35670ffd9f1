// The one module that talks to the application host. Inside the host a global
// object (set before any page script) carries every host command; in an
// ordinary browser it is absent and the interface runs as a browser preview.
import { hostCommands, type HostCommand } from './host-commands';

const HOST_OBJECT = '__TESSARY_HOST__';

interface HostObject {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

function hostObject(): HostObject | undefined {
  const candidate = (globalThis as Record<string, unknown>)[HOST_OBJECT] as HostObject | undefined;
  return candidate && typeof candidate.invoke === 'function' ? candidate : undefined;
}

/** True when the interface runs inside the application host. */
export function isInsideHost(): boolean {
  return hostObject() !== undefined;
}

/** Calls a host command; a refusal or failure rejects with an Error carrying the host's one-line text. */
export async function invoke<T>(command: HostCommand, args: Record<string, unknown> = {}): Promise<T> {
  const host = hostObject();
  if (!host) throw new Error(`not running inside the application host (${command})`);
  try {
    return (await host.invoke(command, args)) as T;
  } catch (failure) {
    if (failure instanceof Error) throw failure;
    throw new Error(String(failure));
  }
}

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

/** A value the bridge can bind: null, text, number, or anything it stores as JSON text. */
export type SqlValue = null | string | number | boolean | readonly unknown[] | Record<string, unknown>;

/** One statement of a transaction; with expectChanges, the whole is kept only if it changed that many rows. */
export interface TransactionStatement {
  query: string;
  values: readonly SqlValue[];
  expectChanges?: number;
}

/** A transaction kept whole, or nothing kept because the statement at `unmet` changed `changes` rows. */
export type TransactionOutcome =
  | { committed: true; results: ExecuteResult[] }
  | { committed: false; unmet: number; changes: number };

/** Sends one host command: the host's own, or a test host's. */
export type CommandSender = (command: HostCommand, args: Record<string, unknown>) => Promise<unknown>;

/** The database bridge's commands, sent through `send`. */
export function sqlBridge(send: CommandSender) {
  return {
    async load(db: string): Promise<string> {
      return (await send(hostCommands.loadDatabase, { db })) as string;
    },
    async execute(db: string, query: string, values: readonly SqlValue[]): Promise<ExecuteResult> {
      const [rowsAffected, lastInsertId] = (await send(hostCommands.execute, { db, query, values })) as [number, number];
      return { rowsAffected, lastInsertId };
    },
    async select<Row>(db: string, query: string, values: readonly SqlValue[]): Promise<Row[]> {
      return (await send(hostCommands.select, { db, query, values })) as Row[];
    },
    async transaction(db: string, statements: readonly TransactionStatement[]): Promise<TransactionOutcome> {
      const outcome = (await send(hostCommands.transaction, { db, statements })) as
        | { committed: true; results: [number, number][] }
        | { committed: false; unmet: number; changes: number };
      if (!outcome.committed) return outcome;
      return {
        committed: true,
        results: outcome.results.map(([rowsAffected, lastInsertId]) => ({ rowsAffected, lastInsertId })),
      };
    },
  };
}

/** The database bridge's commands, to this window's host. */
export const sql = sqlBridge((command, args) => invoke(command, args));

/** The path service's code for the application data folder. */
const APP_DATA_DIRECTORY = 14;

export const paths = {
  appDataDir(): Promise<string> {
    return invoke<string>(hostCommands.resolveDirectory, { directory: APP_DATA_DIRECTORY });
  },
  join(...parts: string[]): Promise<string> {
    return invoke<string>(hostCommands.joinPaths, { paths: parts });
  },
};

/** The system the application runs on: installing and removing it differ. */
export type HostPlatform = 'linux' | 'windows';

export const app = {
  version(): Promise<string> {
    return invoke<string>(hostCommands.appVersion);
  },
  async platform(): Promise<HostPlatform> {
    const named = await invoke<string>(hostCommands.appPlatform);
    if (named !== 'linux' && named !== 'windows') throw new Error(`unknown system: ${named}`);
    return named;
  },
};

export const opener = {
  async openUrl(url: string): Promise<void> {
    await invoke<null>(hostCommands.openUrl, { url });
  },
};

export const evidence = {
  /** SHA-256, as 64 lowercase hex digits, of the value's canonical JSON text (RFC 8785). */
  digest(value: unknown): Promise<string> {
    return invoke<string>(hostCommands.evidenceDigest, { value });
  },
};

/** One start-up snapshot of the database, read without changing it. */
export interface SnapshotSummary {
  /** The file's name in the backups folder; the only way to name it to the host. */
  name: string;
  /** When it was taken, in whole seconds since 1970 (UTC). */
  takenAt: number;
  sizeBytes: number;
  /** Whether it passes the same integrity check the host runs at start. */
  intact: boolean;
  /** Record counts; null when the snapshot could not be read or has no such table. */
  engagements: number | null;
  findings: number | null;
  staff: number | null;
}

export interface RestoreOutcome {
  /** The snapshot now in place. */
  restored: string;
  /** Where the database as it was before is kept (a snapshot name, or the damaged file's path). */
  keptAs: string;
}

export const snapshots = {
  /** Newest first. */
  list(): Promise<SnapshotSummary[]> {
    return invoke<SnapshotSummary[]>(hostCommands.listSnapshots);
  },
  /** Keeps the current database as a snapshot of its own, then puts the named one in place. */
  restore(name: string): Promise<RestoreOutcome> {
    return invoke<RestoreOutcome>(hostCommands.restoreSnapshot, { name });
  },
};

/** What the host's integrity check at start found. */
export interface DatabaseHealth {
  damaged: boolean;
  /** The database file's full path. */
  databasePath: string;
  /** What the check reported, one line each; empty when intact. */
  problems: string[];
  /** The newest snapshot that passes the check, when the database is damaged. */
  newestIntactSnapshot: SnapshotSummary | null;
}

export const recovery = {
  health(): Promise<DatabaseHealth> {
    return invoke<DatabaseHealth>(hostCommands.databaseHealth);
  },
  /** Keeps the damaged file beside it, renamed, and puts the newest intact snapshot in place. */
  restoreNewest(): Promise<RestoreOutcome> {
    return invoke<RestoreOutcome>(hostCommands.recoverFromSnapshot);
  },
};
