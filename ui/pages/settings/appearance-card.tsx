import type { ThemePreference } from '../../client/conventions/value-sets';
import { Card } from '../../kit/cards';

/** In the order the card offers them. */
const themeChoices: readonly ThemePreference[] = ['system', 'light', 'dark'];

export interface AppearanceCardProps {
  preference: ThemePreference;
  onChoose: (preference: ThemePreference) => void;
}

export function AppearanceCard({ preference, onChoose }: AppearanceCardProps) {
  return (
    <Card className="settings-card" label="Appearance">
      <div className="settings-rows">
        <div className="settings-card-title">Appearance</div>
        <p className="settings-text">
          &quot;System&quot; follows Windows. The moon button in the header switches light and dark directly; this is where you set
          it back to following the OS.
        </p>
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
