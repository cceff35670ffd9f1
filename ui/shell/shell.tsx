// The one screen around every page: banners, header, navigation, the current
// page and the footer. It holds which page shows and the audit year for the
// run; the theme lives in the ThemeController.
import { useCallback, useState, type ReactNode } from 'react';
import type { ThemePreference } from '../client/conventions/value-sets';
import type { DataClient } from '../client/data-client';
import { AttachmentProvider } from '../kit/attachments';
import { HistoryProvider } from '../kit/record-history';
import { NetworkShareBanner, PreviewBanner } from './banners';
import { useLateValue, type LateValue } from './late-value';
import type { ShellValues } from './page-props';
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
  /**
   * The application data folder once found to be on a network share; null when
   * it is not (or the check is not made), undefined while the host is asked.
   */
  networkFolder: LateValue<string | null | undefined>;
  /** Draws a page; given by the composition root, so the shell never imports the pages. */
  renderPage: (page: PageId, values: ShellValues) => ReactNode;
}

/** Where the network-share check stands, on the root element for anyone waiting on it. */
function networkCheckState(insideHost: boolean, path: string | null | undefined): string {
  if (!insideHost) return 'not-made';
  return path === undefined ? 'pending' : 'done';
}

export function Shell({ client, initialPage, currentYear, insideHost, theme, networkFolder, renderPage }: ShellProps) {
  const [page, setPage] = useState<PageId>(initialPage);
  const [auditYear, setAuditYear] = useState(currentYear);
  const themeState = useTheme(theme);
  const networkPath = useLateValue(networkFolder);
  const navigate = useCallback((next: PageId) => setPage(next), []);
  const onThemePreferenceChange = useCallback((preference: ThemePreference) => theme.choose(preference), [theme]);

  return (
    <HistoryProvider client={client}>
      <AttachmentProvider client={client}>
        <div className="orv-app" data-network-check={networkCheckState(insideHost, networkPath)}>
          {!insideHost && <PreviewBanner />}
          {typeof networkPath === 'string' && <NetworkShareBanner path={networkPath} />}
          <ShellHeader
            currentYear={currentYear}
            auditYear={auditYear}
            onAuditYearChange={setAuditYear}
            theme={themeState.effective}
            onToggleTheme={themeState.toggle}
          />
          <div className="orv-body">
            <ShellNavigation current={page} onNavigate={navigate} />
            {/* Focusable: the keyboard scrolls it also on a page with nothing else to focus. */}
            <main className="orv-main" tabIndex={0}>
              {/* Keyed by page: leaving a page discards its state, and coming back reloads it. */}
              <PageSlot key={page}>
                {renderPage(page, {
                  client,
                  auditYear,
                  navigate,
                  themePreference: themeState.preference,
                  onThemePreferenceChange,
                })}
              </PageSlot>
            </main>
          </div>
          <ShellFooter />
        </div>
      </AttachmentProvider>
    </HistoryProvider>
  );
}

/** One page's place in the main area; a new key for each page starts it afresh. */
function PageSlot({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
