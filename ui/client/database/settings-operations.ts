// The settings store: one text value per key in app_setting.
import { settingKeys, type AppSettings, type AppSettingsPatch, type SettingsOperations } from '../records/settings';
import type { Database } from './database';
import { settingsFromRows, storedSettingText, type SettingRow } from '../rules/settings-rules';

export function settingsOperations(db: Database): SettingsOperations {
  const getSettings = async (): Promise<AppSettings> =>
    settingsFromRows(await db.select<SettingRow>('SELECT key, value FROM app_setting'));

  return {
    getSettings,
    async updateSettings(patch: AppSettingsPatch): Promise<AppSettings> {
      // In the patch's own order; fields left out are not written.
      for (const [key, value] of Object.entries(patch)) {
        if (value === undefined || !(settingKeys as readonly string[]).includes(key)) continue;
        await db.execute(
          'INSERT INTO app_setting (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value',
          [key, storedSettingText(value as string | boolean)],
        );
      }
      return getSettings();
    },
  };
}
