// Records set up and read back in the tests, through the test host's real
// bridge: the app's own data client, and plain queries of the stored rows.
import { Database } from '../ui/client/database/database';
import { createDatabaseClient } from '../ui/client/database/database-client';
import type { DataClient } from '../ui/client/data-client';
import { sqlBridge } from '../ui/client/host';
import { hostCommands } from '../ui/client/host-commands';
import type { RunningDevhost } from '../ui/tests/devhost';
import { DATABASE } from './fixtures';

/** The app's own data client, run in the test over the test host's bridge: to set records up and read them back. */
export function hostClient(devhost: RunningDevhost): DataClient {
  return createDatabaseClient(new Database(sqlBridge(devhost.invoke)));
}

/** One query straight against the database file, as the host stores it. */
export async function storedRows<Row>(devhost: RunningDevhost, query: string, values: unknown[] = []): Promise<Row[]> {
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  return (await devhost.invoke(hostCommands.select, { db: DATABASE, query, values })) as Row[];
}

/** One statement straight against the database file, bypassing the app's data client: a change made outside the app. */
export async function changeStoredRows(devhost: RunningDevhost, query: string, values: unknown[] = []): Promise<void> {
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  await devhost.invoke(hostCommands.execute, { db: DATABASE, query, values });
}

export const day = (text: string): Date => new Date(`${text}T00:00:00.000Z`);

/** A file attached straight through the host's commands, as the page sends one: for tests that start with files in place. */
export async function attachStored(
  devhost: RunningDevhost,
  recordTable: string,
  recordId: string,
  fileName: string,
  bytes: Buffer,
  mediaType = 'application/pdf',
): Promise<{ id: string; sha256: string }> {
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  const { upload } = (await devhost.invoke(hostCommands.attachmentsBegin, {
    db: DATABASE,
    recordTable,
    recordId,
    fileName,
    mediaType,
    size: bytes.length,
  })) as { upload: string };
  for (let offset = 0; offset < bytes.length; offset += 1024 * 1024) {
    const data = bytes.subarray(offset, offset + 1024 * 1024).toString('base64');
    await devhost.invoke(hostCommands.attachmentsWrite, { upload, offset, data });
  }
  return (await devhost.invoke(hostCommands.attachmentsFinish, { upload })) as { id: string; sha256: string };
}
