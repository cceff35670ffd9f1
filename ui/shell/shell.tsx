// The one screen around every page: banners, header, navigation, the current
// page and the footer. It holds which page shows and the audit year for the
// run; the theme lives in the ThemeController. Before it drops a page holding
// unsaved typing it asks (another audit year keeps the page, and a form for a
// new record follows the year); a page chosen hands the focus to its heading.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import type { ThemePreference } from '../client/conventions/value-sets';
import type { DataClient } from '../client/data-client';
import { AnnouncerProvider } from '../kit/announcer';
import { AttachmentProvider } from '../kit/attachments';
import { DiscardQuestionProvider, useAskBeforeDiscard } from '../kit/discard-question';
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

export function Shell(props: ShellProps) {
  return (
    <HistoryProvider client={props.client}>
      <AttachmentProvider client={props.client}>
        <AnnouncerProvider>
          <DiscardQuestionProvider>
            <ShellFrame {...props} />
          </DiscardQuestionProvider>
        </AnnouncerProvider>
      </AttachmentProvider>
    </HistoryProvider>
  );
}

/** The page's heading, else the main area itself: where "Skip to the page" and a page change leave the focus. */
function pageHeading(main: HTMLElement): HTMLElement | null {
  // The page frame's heading, not one of a printout drawn for paper only.
  return main.querySelector<HTMLElement>('h1.orv-page-heading') ?? main.querySelector<HTMLElement>('h1');
}

function focusPageStart(main: HTMLElement): void {
  const heading = pageHeading(main);
  const target = heading ?? main;
  if (heading && !heading.hasAttribute('tabindex')) heading.tabIndex = -1;
  target.focus();
}

function ShellFrame({ client, initialPage, currentYear, insideHost, theme, networkFolder, renderPage }: ShellProps) {
  const [page, setPage] = useState<PageId>(initialPage);
  const [auditYear, setAuditYear] = useState(currentYear);
  const themeState = useTheme(theme);
  const networkPath = useLateValue(networkFolder);
  const askBeforeDiscard = useAskBeforeDiscard();
  const main = useRef<HTMLElement>(null);
  const shownPage = useRef(page);
  shownPage.current = page;
  // A page chosen: its heading takes the focus once drawn, unless the focus has moved on by then.
  const headingWanted = useRef<{ from: Element | null } | null>(null);

  const navigate = useCallback(
    (next: PageId) => {
      if (next === shownPage.current) return;
      askBeforeDiscard(() => {
        headingWanted.current = { from: document.activeElement };
        setPage(next);
      });
    },
    [askBeforeDiscard],
  );
  const onThemePreferenceChange = useCallback((preference: ThemePreference) => theme.choose(preference), [theme]);

  useEffect(() => {
    const wanted = headingWanted.current;
    const area = main.current;
    if (!wanted || !area) return undefined;
    // Pages load their code and records first: wait for the heading to appear.
    const tryFocus = () => {
      if (!pageHeading(area)) return false;
      headingWanted.current = null;
      const now = document.activeElement;
      // Still where the choice was made (in a narrow window the folded list's button): the user has not moved on.
      const untouched = now === null || now === document.body || now === wanted.from || !now.isConnected || now.closest('nav') !== null;
      if (untouched) focusPageStart(area);
      return true;
    };
    if (tryFocus()) return undefined;
    const watcher = new MutationObserver(() => {
      if (tryFocus()) watcher.disconnect();
    });
    watcher.observe(area, { childList: true, subtree: true });
    return () => watcher.disconnect();
  }, [page]);

  return (
    <div className="orv-app" data-network-check={networkCheckState(insideHost, networkPath)}>
      <a
        className="orv-skip-link"
        href="#orv-main"
        onClick={(event) => {
          event.preventDefault();
          if (main.current) focusPageStart(main.current);
        }}
      >
        Skip to the page
      </a>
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
        <main id="orv-main" className="orv-main" tabIndex={0} ref={main}>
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
  );
}

/** One page's place in the main area; a new key for each page starts it afresh. */
function PageSlot({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
