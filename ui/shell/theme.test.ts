import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ThemePreference } from '../client/conventions/value-sets';
import type { AppSettings, AppSettingsPatch } from '../client/records/settings';
import { effectiveTheme, normaliseThemePreference, toggledPreference, toggleLabel, type EffectiveTheme } from './theme';
import { ThemeController, type SchemeQuery } from './theme-controller';

describe('theme preference', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    [' light', 'system'],
    ['auto', 'system'],
    ['', 'system'],
    [undefined, 'system'],
    [null, 'system'],
    [1, 'system'],
  ])('stored %j reads as %s', (stored, expected) => {
    expect(normaliseThemePreference(stored)).toBe(expected);
  });

  it.each<[ThemePreference, boolean, EffectiveTheme]>([
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['dark', true, 'dark'],
    ['system', false, 'light'],
    ['system', true, 'dark'],
  ])('%s with a dark OS scheme %s shows %s', (preference, systemDark, shown) => {
    expect(effectiveTheme(preference, systemDark)).toBe(shown);
  });

  it.each<[EffectiveTheme, ThemePreference, string]>([
    ['light', 'dark', 'Switch to dark mode'],
    ['dark', 'light', 'Switch to light mode'],
  ])('the toggle while %s stores %s and reads "%s"', (shown, stored, label) => {
    expect(toggledPreference(shown)).toBe(stored);
    expect(toggleLabel(shown)).toBe(label);
  });
});

/** A stand-in for matchMedia('(prefers-color-scheme: dark)') that the test can flip. */
function fakeScheme(dark: boolean) {
  const listeners: Array<(event: { matches: boolean }) => void> = [];
  const query: SchemeQuery & { flip(dark: boolean): void } = {
    matches: dark,
    addEventListener: (_type, listener) => listeners.push(listener),
    flip(next) {
      (query as { matches: boolean }).matches = next;
      for (const listener of listeners) listener({ matches: next });
    },
  };
  return query;
}

function harness({ dark = false, save }: { dark?: boolean; save?: (patch: AppSettingsPatch) => Promise<AppSettings> } = {}) {
  const scheme = fakeScheme(dark);
  const written: EffectiveTheme[] = [];
  const saved: AppSettingsPatch[] = [];
  const controller = new ThemeController({
    schemeQuery: scheme,
    writeTheme: (theme) => written.push(theme),
    saveSettings: (patch) => {
      saved.push(patch);
      return save ? save(patch) : Promise.resolve({} as AppSettings);
    },
  });
  return { scheme, written, saved, controller };
}

describe('theme controller', () => {
  afterEach(() => vi.restoreAllMocks());

  it('shows the OS scheme before any setting is read', () => {
    expect(harness({ dark: true }).written).toEqual(['dark']);
    expect(harness({ dark: false }).written).toEqual(['light']);
  });

  it('counts a web view without the media query as light', () => {
    const written: EffectiveTheme[] = [];
    const controller = new ThemeController({
      schemeQuery: null,
      writeTheme: (theme) => written.push(theme),
      saveSettings: () => Promise.resolve({} as AppSettings),
    });
    expect(controller.getState().effective).toBe('light');
    expect(written).toEqual(['light']);
  });

  it.each<[string, unknown, EffectiveTheme[]]>([
    ['"system" follows the OS live', 'system', ['light', 'dark', 'light']],
    ['an unexpected stored text follows the OS like "system"', 'sepia', ['light', 'dark', 'light']],
    ['"light" ignores the OS', 'light', ['light']],
    ['"dark" ignores the OS', 'dark', ['light', 'dark']],
  ])('%s', (_case, stored, expectedWrites) => {
    const { scheme, written, controller } = harness({ dark: false });
    controller.applyStored(stored);
    scheme.flip(true);
    scheme.flip(false);
    expect(written).toEqual(expectedWrites);
  });

  it('applies a stored preference without writing it back', () => {
    const { saved, controller } = harness({ dark: true });
    controller.applyStored('light');
    expect(controller.getState()).toMatchObject({ preference: 'light', effective: 'light' });
    expect(saved).toEqual([]);
  });

  it('toggling from "system" on a dark OS stores "light", and the OS is no longer followed', () => {
    const { scheme, written, saved, controller } = harness({ dark: true });
    controller.toggle();
    expect(saved).toEqual([{ themePreference: 'light' }]);
    expect(controller.getState().preference).toBe('light');
    scheme.flip(false);
    scheme.flip(true);
    expect(written).toEqual(['dark', 'light']);
  });

  it('toggles back and forth, storing only explicit themes', () => {
    const { saved, controller } = harness({ dark: false });
    controller.toggle();
    controller.toggle();
    expect(saved).toEqual([{ themePreference: 'dark' }, { themePreference: 'light' }]);
  });

  it('a choice of "system" from the settings page resumes following the OS', () => {
    const { scheme, saved, controller } = harness({ dark: false });
    controller.choose('dark');
    controller.choose('system');
    scheme.flip(true);
    expect(controller.getState().effective).toBe('dark');
    expect(saved.at(-1)).toEqual({ themePreference: 'system' });
  });

  it('keeps the chosen theme for the run when storing it fails', async () => {
    const { written, controller } = harness({ dark: false, save: () => Promise.reject(new Error('database is locked')) });
    controller.toggle();
    // An unhandled rejection here would fail the run.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(controller.getState()).toMatchObject({ preference: 'dark', effective: 'dark' });
    expect(written.at(-1)).toBe('dark');
  });

  it('a settings read that lands after the user toggled does not undo the toggle', () => {
    const { controller } = harness({ dark: true });
    controller.toggle();
    controller.applyStored('system');
    expect(controller.getState()).toMatchObject({ preference: 'light', effective: 'light' });
  });

  it('tells subscribers about every change and stops when they leave', () => {
    const { scheme, controller } = harness({ dark: false });
    const listener = vi.fn();
    const leave = controller.subscribe(listener);
    controller.applyStored('system');
    expect(listener).not.toHaveBeenCalled();
    scheme.flip(true);
    controller.choose('light');
    expect(listener).toHaveBeenCalledTimes(2);
    leave();
    controller.choose('dark');
    expect(listener).toHaveBeenCalledTimes(2);
  });
});
