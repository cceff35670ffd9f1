// Runs one table of cases against both data clients: the DatabaseClient over
// the real bridge (one test host per file) and the PreviewClient over its
// sample organisation. Where the two legitimately differ, a case names the
// difference through `kind` rather than skipping one side.
import { afterAll, beforeAll } from 'vitest';
import type { DataClient } from '../client/data-client';
import { createDatabaseClient } from '../client/database/database-client';
import { createPreviewClient } from '../client/preview/preview-client';
import { startDevhost, type RunningDevhost } from './devhost';

export type ClientKind = 'database' | 'preview';
export const clientKinds: readonly ClientKind[] = ['database', 'preview'];

export interface ContractTargets {
  /** A client of the kind: a new DatabaseClient on this file's database, or a fresh PreviewClient. */
  client(kind: ClientKind): DataClient;
  /** The test host behind the database clients, for raw checks. */
  host(): RunningDevhost;
}

/** Call once at the top of a contract test file. */
export function contractTargets(): ContractTargets {
  let host: RunningDevhost | undefined;
  beforeAll(async () => {
    host = await startDevhost();
    host.install();
  });
  afterAll(async () => {
    host?.uninstall();
    await host?.stop();
  });
  return {
    client: (kind) => (kind === 'database' ? createDatabaseClient() : createPreviewClient()),
    host: () => {
      if (!host) throw new Error('the test host has not started');
      return host;
    },
  };
}
