// The run's theme state: the user's preference and the operating system's
// scheme, followed live. React reads it through useTheme; main.tsx feeds it
// the stored preference once the settings arrive.
import type { ThemePreference } from '../client/conventions/value-sets';
import type { AppSettings, AppSettingsPatch } from '../client/records/settings';
import { effectiveTheme, normaliseThemePreference, toggledPreference, type EffectiveTheme } from './theme';

/** The part of a MediaQueryList the controller listens to. */
export interface SchemeQuery {
  readonly matches: boolean;
  addEventListener(type: 'change', listener: (event: { matches: boolean }) => void): void;
}

export interface ThemeControllerOptions {
  /** The OS dark-scheme query, or null where the web view has none (counts as light). */
  schemeQuery: SchemeQuery | null;
  /** Writes the effective theme onto the document. */
  writeTheme: (theme: EffectiveTheme) => void;
  /** Stores a preference; the data client's updateSettings. */
  saveSettings: (patch: AppSettingsPatch) => Promise<AppSettings>;
}

export interface ThemeState {
  readonly preference: ThemePreference;
  readonly systemPrefersDark: boolean;
  readonly effective: EffectiveTheme;
}

export class ThemeController {
  private state: ThemeState;
  private written: EffectiveTheme | null = null;
  private chosenByUser = false;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly options: ThemeControllerOptions) {
    const systemPrefersDark = options.schemeQuery?.matches ?? false;
    this.state = { preference: 'system', systemPrefersDark, effective: effectiveTheme('system', systemPrefersDark) };
    this.writeIfChanged();
    // For the whole run, so a "system" preference follows the OS live.
    options.schemeQuery?.addEventListener('change', (event) => this.update({ systemPrefersDark: event.matches }));
  }

  readonly getState = (): ThemeState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /**
   * The preference read from the settings store; applied, not written back.
   * A choice the user made while the read was under way is newer and stands.
   */
  applyStored(stored: unknown): void {
    if (this.chosenByUser) return;
    this.update({ preference: normaliseThemePreference(stored) });
  }

  /** A choice by the user: takes effect at once and is stored; a failed write keeps it for this run. */
  choose(preference: ThemePreference): void {
    this.chosenByUser = true;
    this.update({ preference });
    this.options.saveSettings({ themePreference: preference }).catch(() => undefined);
  }

  /** The header button: the opposite of what shows now, never "system". */
  toggle(): void {
    this.choose(toggledPreference(this.state.effective));
  }

  private update(change: Partial<Pick<ThemeState, 'preference' | 'systemPrefersDark'>>): void {
    const preference = change.preference ?? this.state.preference;
    const systemPrefersDark = change.systemPrefersDark ?? this.state.systemPrefersDark;
    if (preference === this.state.preference && systemPrefersDark === this.state.systemPrefersDark) return;
    this.state = { preference, systemPrefersDark, effective: effectiveTheme(preference, systemPrefersDark) };
    this.writeIfChanged();
    for (const listener of this.listeners) listener();
  }

  private writeIfChanged(): void {
    if (this.state.effective === this.written) return;
    this.written = this.state.effective;
    this.options.writeTheme(this.state.effective);
  }
}
