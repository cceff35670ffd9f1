// The one data client of the run: the database inside the host, the
// in-memory sample organisation in an ordinary browser.
import type { DataClient } from './data-client';
import { createDatabaseClient } from './database/database-client';
import { isInsideHost } from './host';
import { createPreviewClient } from './preview/preview-client';

export function createDataClient(): DataClient {
  return isInsideHost() ? createDatabaseClient() : createPreviewClient();
}
