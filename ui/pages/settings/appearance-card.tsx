import type { ThemePreference } from '../../client/conventions/value-sets';
import type { HostPlatform } from '../../client/host';
import { Card } from '../../kit/cards';

/** In the order the card offers them. */
const themeChoices: readonly ThemePreference[] = ['system', 'light', 'dark'];

export interface AppearanceCardProps {
  preference: ThemePreference;
  onChoose: (preference: ThemePreference) => void;
  /** Null until the host has said; its sentence waits for it. */
  platform: HostPlatform | null;
}

export function AppearanceCard({ preference, onChoose, platform }: AppearanceCardProps) {
  return (
    <Card className="settings-card" label="Appearance">
      <div className="settings-rows">
        <div className="settings-card-title">Appearance</div>
        {platform === 'windows' ? (
          <p className="settings-text">
            &quot;System&quot; follows Windows. The moon button in the header switches light and dark directly; this is where you
            set it back to following the OS.
          </p>
        ) : null}
        {platform === 'linux' ? (
          <p className="settings-text">
            &quot;System&quot; follows your desktop. The moon button in the header switches light and dark directly; this is where
            you set it back to following your desktop.
          </p>
        ) : null}
        <div className="settings-themes" role="group" aria-label="Theme">
          {themeChoices.map((choice) => (
            <button
              key={choice}
              type="button"
              className={choice === preference ? 'settings-theme settings-theme-chosen' : 'settings-theme'}
              aria-pressed={choice === preference}
              onClick={() => onChoose(choice)}
            >
              {choice}
            </button>
          ))}
        </div>
      </div>
    </Card>
  );
}
