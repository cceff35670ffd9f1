// DatabaseClient: every operation of DataClient over the host's SQLite
// database, one area of records per module.
import type { DataClient } from '../data-client';
import { attachmentOperations } from './attachment-operations';
import { countOperations } from './count-operations';
import { Database } from './database';
import { engagementOperations } from './engagement-operations';
import { findingOperations } from './finding-operations';
import { historyOperations } from './history-operations';
import { monitoringOperations } from './monitoring-operations';
import { qualityRegisterOperations } from './quality-register-operations';
import { settingsOperations } from './settings-operations';
import { staffOperations } from './staff-operations';

export type DatabaseClient = DataClient;

export function createDatabaseClient(database: Database = new Database()): DatabaseClient {
  return {
    mode: 'local',
    ...staffOperations(database),
    ...engagementOperations(database),
    ...findingOperations(database),
    ...qualityRegisterOperations(database),
    ...monitoringOperations(database),
    ...settingsOperations(database),
    ...historyOperations(database),
    ...countOperations(database),
    ...attachmentOperations(database),
  };
}
