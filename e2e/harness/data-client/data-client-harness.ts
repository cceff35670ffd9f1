// Test-only page: the data client the shell would create here, reachable from
// Playwright. Opened without a host, so it is the browser preview's client.
import { createDataClient } from '../../../ui/client/create-data-client';

declare global {
  interface Window {
    dataClient: ReturnType<typeof createDataClient>;
  }
}

window.dataClient = createDataClient();
document.body.dataset.ready = 'true';
