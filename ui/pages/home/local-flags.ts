// Three small values kept in the web view's local storage. Storage that
// fails reads as no value, and a failed write is ignored.

export const SETUP_DISMISSED_KEY = 'bw_setup_checklist_dismissed';
export const SEASON_DISMISSED_KEY = 'bw_oct_nudge_dismissed_year';
export const SKIPPED_VERSION_KEY = 'bw_update_dismissed_version';

export function readFlag(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeFlag(key: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // A full or refused storage only means the notice shows again.
  }
}
