// Runs one table of cases against both data clients: the DatabaseClient over
// the real bridge (one test host per file) and the PreviewClient over its
// sample organisation. Where the two legitimately differ, a case names the
// difference through `kind` rather than skipping one side.
import { beforeAll, expect } from 'vitest';
import type { DataClient } from '../client/data-client';
import { createDatabaseClient } from '../client/database/database-client';
import { createPreviewClient } from '../client/preview/preview-client';
import type { RunningDevhost } from './devhost';
import { useDevhost } from './use-devhost';
import { withWasmDatabase } from './wasm-host';

export type ClientKind = 'database' | 'preview';
export const clientKinds: readonly ClientKind[] = ['database', 'preview'];

export interface ContractTargets {
  /** A client of the kind: a new DatabaseClient on this file's database, or a fresh PreviewClient. */
  client(kind: ClientKind): DataClient;
  /** The test host behind the database clients, for raw checks. */
  host(): RunningDevhost;
}

/**
 * With TESSARY_CONTRACT_BRIDGE=wasm, the database clients (and the raw checks
 * through host()) run on the WebAssembly SQLite instead of the test host's
 * database; the test host still answers every other command.
 */
const onWasm = process.env.TESSARY_CONTRACT_BRIDGE === 'wasm';

/** Call once at the top of a contract test file. */
export function contractTargets(): ContractTargets {
  const devhost = useDevhost();
  const host = onWasm ? withWasmDatabase(devhost) : devhost;
  // After the test host's own start, which installs the real host object.
  if (onWasm) beforeAll(() => host.install());
  return {
    client: (kind) => (kind === 'database' ? createDatabaseClient() : createPreviewClient()),
    host: () => host,
  };
}

/** How an operation given an id no record has must end: failing with the message, quietly, or finding nothing. */
export type UnknownIdOutcome = { fails: string } | 'quietly' | 'finds nothing';

/**
 * One row of the table each contract file keeps of its operations given an id
 * no record has: the case's title, the attempt, how it must end, and the
 * records that must be as they were afterwards.
 */
export type UnknownIdCase = readonly [
  title: string,
  attempt: (client: DataClient) => Promise<unknown>,
  outcome: UnknownIdOutcome,
  records: (client: DataClient) => Promise<unknown>,
];

/** A row of such a table, titled by the operation and how it must end. */
export function unknownIdCase(
  operation: string,
  attempt: (client: DataClient) => Promise<unknown>,
  outcome: UnknownIdOutcome,
  records: (client: DataClient) => Promise<unknown>,
): UnknownIdCase {
  const ending =
    outcome === 'quietly'
      ? 'does nothing and says nothing'
      : outcome === 'finds nothing'
        ? 'finds nothing'
        : `fails with \u201c${outcome.fails}\u201d`;
  return [`${operation} ${ending}`, attempt, outcome, records];
}

/** Runs one row on a client: the attempt ends as the row says, and the records stay as they were. */
export async function expectUnknownIdCase(client: DataClient, [, attempt, outcome, records]: UnknownIdCase): Promise<void> {
  const before = await records(client);
  if (outcome === 'quietly') await expect(attempt(client)).resolves.toBeUndefined();
  else if (outcome === 'finds nothing') await expect(attempt(client)).resolves.toEqual([]);
  else await expect(attempt(client)).rejects.toThrow(outcome.fails);
  expect(await records(client)).toEqual(before);
}
