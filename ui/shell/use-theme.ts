import { useSyncExternalStore } from 'react';
import type { ThemePreference } from '../client/conventions/value-sets';
import type { ThemeController, ThemeState } from './theme-controller';

export interface ThemeHandle extends ThemeState {
  toggle(): void;
  choose(preference: ThemePreference): void;
}

/** The run's theme, re-rendering on every preference or OS scheme change. */
export function useTheme(controller: ThemeController): ThemeHandle {
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  return {
    ...state,
    toggle: () => controller.toggle(),
    choose: (preference) => controller.choose(preference),
  };
}
