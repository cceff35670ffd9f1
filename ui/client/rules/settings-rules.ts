// How both data clients turn stored settings rows into AppSettings and a
// settings field into its stored text.
import type { AppSettings } from '../records/settings';

export interface SettingRow {
  key: string;
  value: string;
}

export function settingsFromRows(rows: readonly SettingRow[]): AppSettings {
  const stored = new Map(rows.map((row) => [row.key, row.value]));
  return {
    organizationName: stored.get('organizationName') ?? '',
    organizationHead: stored.get('organizationHead') ?? '',
    updateCheckOptIn: stored.get('updateCheckOptIn') === 'true',
    themePreference: stored.get('themePreference') ?? 'system',
  };
}

/** The stored text of one settings field: booleans as "true"/"false", texts unchanged. */
export function storedSettingText(value: string | boolean): string {
  return typeof value === 'boolean' ? (value ? 'true' : 'false') : value;
}

