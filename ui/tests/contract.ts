// Runs one table of cases against both data clients: the DatabaseClient over
// the real bridge (one test host per file) and the PreviewClient over its
// sample organisation. Where the two legitimately differ, a case names the
// difference through `kind` rather than skipping one side.
import type { DataClient } from '../client/data-client';
import { createDatabaseClient } from '../client/database/database-client';
import { createPreviewClient } from '../client/preview/preview-client';
import type { RunningDevhost } from './devhost';
import { useDevhost } from './use-devhost';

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
  const host = useDevhost();
  return {
    client: (kind) => (kind === 'database' ? createDatabaseClient() : createPreviewClient()),
    host: () => host,
  };
}
