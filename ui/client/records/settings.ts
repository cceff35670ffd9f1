import type { ThemePreference } from '../conventions/value-sets';

/** The user's settings as the pages see them. */
export interface AppSettings {
  organizationName: string;
  organizationHead: string;
  /** True only when the stored text is exactly "true". */
  updateCheckOptIn: boolean;
  /** The stored text, unchanged; pages treat anything unexpected as "system". */
  themePreference: ThemePreference | string;
}

export type AppSettingsPatch = Partial<AppSettings>;

export interface SettingsOperations {
  getSettings(): Promise<AppSettings>;
  updateSettings(patch: AppSettingsPatch): Promise<AppSettings>;
}

/** The settings store's keys; finding_seq belongs to finding numbering, not to AppSettings. */
export const settingKeys = ['organizationName', 'organizationHead', 'updateCheckOptIn', 'themePreference'] as const;
export const FINDING_SEQ_KEY = 'finding_seq';
