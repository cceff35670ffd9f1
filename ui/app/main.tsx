// Start-up, and the one place that wires client, shell and pages together:
// theme before the first paint; inside the host, what the integrity check at
// start found (a damaged database shows the recovery page and nothing else);
// then the shell on the home page, the stored theme and, inside the host,
// the network-share check.
import { createRoot } from 'react-dom/client';
import { createDataClient } from '../client/create-data-client';
import { isInsideHost, paths, recovery } from '../client/host';
import { RecoveryPage } from '../pages/recovery/recovery-page';
import { LateValue } from '../shell/late-value';
import { networkDataFolder } from '../shell/network-share';
import { Shell } from '../shell/shell';
import { DARK_SCHEME_QUERY, systemPrefersDark, writeThemeAttribute } from '../shell/theme';
import { ThemeController } from '../shell/theme-controller';
import { renderPage } from './page-registry';

// So the window never flashes the wrong theme.
writeThemeAttribute(systemPrefersDark() ? 'dark' : 'light');

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('root element #root not found');

const insideHost = isInsideHost();
const client = createDataClient();
const theme = new ThemeController({
  schemeQuery: typeof matchMedia === 'function' ? matchMedia(DARK_SCHEME_QUERY) : null,
  writeTheme: (effective) => writeThemeAttribute(effective),
  saveSettings: (patch) => client.updateSettings(patch),
});
// Undefined while the host is being asked; the preview makes no check.
const networkFolder = new LateValue<string | null | undefined>(insideHost ? undefined : null);

const root = createRoot(rootElement);

function showApplication() {
  root.render(
    <Shell
      client={client}
      initialPage="home"
      currentYear={new Date().getFullYear()}
      insideHost={insideHost}
      theme={theme}
      networkFolder={networkFolder}
      renderPage={renderPage}
    />,
  );

  // A failed read leaves the preference at "system"; pages report their own read failures.
  client.getSettings().then(
    (settings) => theme.applyStored(settings.themePreference),
    () => undefined,
  );

  if (insideHost) {
    void networkDataFolder(() => paths.appDataDir()).then((path) => networkFolder.set(path));
  }
}

if (insideHost) {
  // A host that cannot answer has refused nothing: the pages report their own failures.
  recovery.health().then(
    (health) => (health.damaged ? root.render(<RecoveryPage health={health} />) : showApplication()),
    () => showApplication(),
  );
} else {
  showApplication();
}
