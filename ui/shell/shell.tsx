// The one screen around every page: banners, header, navigation, the current
// page and the footer. It holds which page shows and the audit year for the
// run; the theme lives in the ThemeController.
import { useCallback, useState } from 'react';
import type { ThemePreference } from '../client/conventions/value-sets';
import type { DataClient } from '../client/data-client';
import { PageView } from '../pages/page-view';
import { NetworkShareBanner, PreviewBanner } from './banners';
import { useLateValue, type LateValue } from './late-value';
import type { PageId } from './pages';
import { ShellFooter } from './shell-footer';
import { ShellHeader } from './shell-header';
import { ShellNavigation } from './shell-navigation';
import type { ThemeController } from './theme-controller';
import { useTheme } from './use-theme';
import './shell.css';

export interface ShellProps {
  client: DataClient;
  initialPage: PageId;
  /** The local calendar year at start; the default audit year and the centre of its choices. */
  currentYear: number;
  insideHost: boolean;
  theme: ThemeController;
  /** The application data folder once found to be on a network share. */
  networkFolder: LateValue<string | null>;
}

export function Shell({ client, initialPage, currentYear, insideHost, theme, networkFolder }: ShellProps) {
  const [page, setPage] = useState<PageId>(initialPage);
  const [auditYear, setAuditYear] = useState(currentYear);
  const themeState = useTheme(theme);
  const networkPath = useLateValue(networkFolder);
  const navigate = useCallback((next: PageId) => setPage(next), []);
  const onThemePreferenceChange = useCallback((preference: ThemePreference) => theme.choose(preference), [theme]);

  return (
    <div className="orv-app">
      {!insideHost && <PreviewBanner />}
      {networkPath !== null && <NetworkShareBanner path={networkPath} />}
      <ShellHeader
        currentYear={currentYear}
        auditYear={auditYear}
        onAuditYearChange={setAuditYear}
        theme={themeState.effective}
        onToggleTheme={themeState.toggle}
      />
      <div className="orv-body">
        <ShellNavigation current={page} onNavigate={navigate} />
        <main className="orv-main">
          {/* Keyed by page: leaving a page discards its state, and coming back reloads it. */}
          <PageView
            key={page}
            page={page}
            values={{
              client,
              auditYear,
              navigate,
              themePreference: themeState.preference,
              onThemePreferenceChange,
            }}
          />
        </main>
      </div>
      <ShellFooter />
    </div>
  );
}
