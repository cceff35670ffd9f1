// The one data client of the run: the database inside the host, the
// in-memory sample organisation in an ordinary browser. The host's own build
// (Vite mode "host", see vite.config.ts) never runs outside the host, so there
// the preview branch is dead code and the preview client and its sample data
// are left out of the bundle.
import type { DataClient } from './data-client';
import { createDatabaseClient } from './database/database-client';
import { isInsideHost } from './host';
import { createPreviewClient } from './preview/preview-client';

export function createDataClient(): DataClient {
  // Opened outside the host anyway, the host's build reads nothing: every
  // command rejects with "not running inside the application host".
  if (import.meta.env.MODE === 'host' || isInsideHost()) return createDatabaseClient();
  return createPreviewClient();
}
