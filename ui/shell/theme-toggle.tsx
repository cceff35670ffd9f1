import type { EffectiveTheme } from './theme';
import { toggleLabel } from './theme';

function SunIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
      <circle cx="8" cy="8" r="3" fill="currentColor" />
      <g stroke="currentColor" strokeWidth="1.5" strokeLinecap="round">
        <path d="M8 1v1.5M8 13.5V15M1 8h1.5M13.5 8H15M3 3l1.1 1.1M11.9 11.9 13 13M3 13l1.1-1.1M11.9 4.1 13 3" />
      </g>
    </svg>
  );
}

function MoonIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
      <path d="M13.5 10.2A6 6 0 0 1 5.8 2.5a6 6 0 1 0 7.7 7.7z" fill="currentColor" />
    </svg>
  );
}

/** Sun while dark (click for light), crescent moon while light. */
export function ThemeToggle({ theme, onToggle }: { theme: EffectiveTheme; onToggle: () => void }) {
  const label = toggleLabel(theme);
  return (
    <button
      type="button"
      className="orv-theme-toggle"
      title={label}
      aria-label={label}
      data-icon={theme === 'dark' ? 'sun' : 'moon'}
      onClick={onToggle}
    >
      {theme === 'dark' ? <SunIcon /> : <MoonIcon />}
    </button>
  );
}
