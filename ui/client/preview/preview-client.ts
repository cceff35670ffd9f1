// The data client of the browser preview: the same operations as the
// database client, over the in-memory sample organisation. Nothing is saved.
import type { DataClient } from '../data-client';
import { countPreview } from './count-preview';
import { engagementPreview } from './engagement-preview';
import { findingPreview } from './finding-preview';
import { monitoringPreview } from './monitoring-preview';
import type { PreviewStore } from './preview-store';
import { qualityRegisterPreview } from './quality-register-preview';
import { createSampleStore } from './sample-organisation';
import { settingsPreview } from './settings-preview';
import { staffPreview } from './staff-preview';

export function createPreviewClient(store: PreviewStore = createSampleStore()): DataClient {
  return {
    mode: 'local',
    ...staffPreview(store),
    ...engagementPreview(store),
    ...findingPreview(store),
    ...qualityRegisterPreview(store),
    ...monitoringPreview(store),
    ...settingsPreview(store),
    ...countPreview(store),
  };
}
