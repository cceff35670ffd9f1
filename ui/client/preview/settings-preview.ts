// The settings record of the browser preview. Values go through the same
// stored-text round trip as the database's key/value rows, so a value reads
// back in the preview exactly as it would from app_setting.
import { settingsFromRows, storedSettingText } from '../rules/settings-rules';
import { settingKeys, type AppSettings, type AppSettingsPatch, type SettingsOperations } from '../records/settings';
import { copy, type PreviewStore } from './preview-store';

function storedRows(settings: AppSettings): Map<string, string> {
  return new Map(settingKeys.map((key) => [key, storedSettingText(settings[key])]));
}

export function settingsPreview(store: PreviewStore): SettingsOperations {
  return {
    async getSettings(): Promise<AppSettings> {
      return copy(store.settings);
    },

    async updateSettings(patch: AppSettingsPatch): Promise<AppSettings> {
      const rows = storedRows(store.settings);
      // Fields left out are not written; keys outside the settings are ignored.
      const given = Object.entries(patch).filter(
        ([key, value]) => value !== undefined && (settingKeys as readonly string[]).includes(key),
      );
      // A setting has no empty state: the database refuses a null value, and so does the preview.
      const cleared = given.find(([, value]) => value === null);
      if (cleared) throw new Error(`setting ${cleared[0]} cannot be null`);
      for (const [key, value] of given) rows.set(key, storedSettingText(value as string | boolean));
      Object.assign(store.settings, settingsFromRows([...rows].map(([key, value]) => ({ key, value }))));
      return copy(store.settings);
    },
  };
}
