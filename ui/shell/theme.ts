// The colour theme: what a stored preference means and which theme it shows.
import type { ThemePreference } from '../client/conventions/value-sets';

export type EffectiveTheme = 'light' | 'dark';

export const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';

/** "light" and "dark" stand; anything else, missing included, is "system". */
export function normaliseThemePreference(stored: unknown): ThemePreference {
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

export function effectiveTheme(preference: ThemePreference, systemPrefersDark: boolean): EffectiveTheme {
  if (preference === 'system') return systemPrefersDark ? 'dark' : 'light';
  return preference;
}

/** The header toggle always picks an explicit theme, never "system". */
export function toggledPreference(current: EffectiveTheme): ThemePreference {
  return current === 'light' ? 'dark' : 'light';
}

/** Tooltip and accessible name of the header toggle. */
export function toggleLabel(current: EffectiveTheme): string {
  return current === 'dark' ? 'Switch to light mode' : 'Switch to dark mode';
}

/** The operating system's preference; a web view without the media query counts as light. */
export function systemPrefersDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia(DARK_SCHEME_QUERY).matches;
}

/** The root attribute the style sheet keys the colour set on. */
export function writeThemeAttribute(theme: EffectiveTheme, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', theme);
}
