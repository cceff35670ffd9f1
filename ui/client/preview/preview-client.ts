// The data client of the browser preview: the same operations as the
// database client, over the in-memory sample organisation. Nothing is saved.
// Every write goes through the history, as the database's triggers would see it.
import type { DataClient } from '../data-client';
import { attachmentPreview, dropOrphanAttachments } from './attachment-preview';
import { countPreview } from './count-preview';
import { engagementPreview } from './engagement-preview';
import { findingPreview } from './finding-preview';
import { historyPreview } from './history-preview';
import { monitoringPreview } from './monitoring-preview';
import type { PreviewStore } from './preview-store';
import { qualityRegisterPreview } from './quality-register-preview';
import { createSampleStore } from './sample-organisation';
import { settingsPreview } from './settings-preview';
import { staffPreview } from './staff-preview';

/** Operations that only read; every other one is a write. */
const READS = /^(list|get|read|check|open)[A-Z]/;

export function createPreviewClient(store: PreviewStore = createSampleStore()): DataClient {
  const history = historyPreview(store);
  const operations: Omit<DataClient, 'mode' | keyof typeof history.operations> = {
    ...staffPreview(store),
    ...engagementPreview(store),
    ...findingPreview(store),
    ...qualityRegisterPreview(store),
    ...monitoringPreview(store),
    ...settingsPreview(store),
    ...countPreview(store),
    ...attachmentPreview(store),
  };
  const recorded = Object.fromEntries(
    Object.entries(operations).map(([name, operation]) => {
      const run = operation as (...args: unknown[]) => Promise<unknown>;
      // A deleted record takes its attachments with it, as the database's triggers do.
      const write = async (...args: unknown[]) => {
        try {
          return await run(...args);
        } finally {
          dropOrphanAttachments(store);
        }
      };
      return [name, READS.test(name) ? run : (...args: unknown[]) => history.record(() => write(...args))];
    }),
  ) as typeof operations;
  return { mode: 'local', ...recorded, ...history.operations };
}
