// The Home dashboard: what needs attention across every module for the audit
// year, a tile per module, the setup checklist for a new shop, and the
// update or evaluation-season notice. It only reads.
import { useEffect, useRef, useState } from 'react';
import { appConfig } from '../../app-config';
import { todayDate } from '../../client/conventions/dates';
import { app, isInsideHost, opener } from '../../client/host';
import { SecondaryButton, TextLinkButton } from '../../kit/buttons';
import { buildCalendar, saveCalendar, savedCalendarText } from '../calendar/calendar-export';
import { loadDueDateRecords } from '../calendar/due-dates';
import { LoadingNotice, messageOf, ReadFailureNotice } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import type { HomePageProps } from '../../shell/page-props';
import { pageLabel } from '../../shell/pages';
import { attentionItems } from './attention';
import { loadDashboard } from './dashboard-data';
import { dashboardFigures } from './dashboard-figures';
import { HomeNotice, type NoticeShown } from './home-notice';
import { readFlag, SEASON_DISMISSED_KEY, SETUP_DISMISSED_KEY, SKIPPED_VERSION_KEY, writeFlag } from './local-flags';
import { SetupChecklist } from './setup-checklist';
import { dashboardTiles } from './tiles';
import { fetchLatestVersion, isEvaluationSeason, isNewerVersion, type UpdateResult } from './version-check';
import './home-page.css';

export const HOME_PAGE_WIDTH = 900;
export const HOME_READ_FAILURE =
  'Couldn\u2019t read the dashboard data \u2014 your records are intact. Close and reopen the app; if this persists, check that no backup or antivirus tool is holding the database file.';

interface VersionState {
  current: string | null;
  result: UpdateResult | null;
}

/** The preview's demonstration switch: ?nudge=update or ?nudge=season. */
function previewNudge(): string | null {
  try {
    return new URLSearchParams(globalThis.location?.search ?? '').get('nudge');
  } catch {
    return null;
  }
}

function openAddress(address: string): void {
  if (isInsideHost()) {
    opener.openUrl(address).catch(() => undefined);
  } else {
    globalThis.open?.(address, '_blank', 'noopener,noreferrer');
  }
}

export function HomePage({ client, auditYear, navigate }: HomePageProps) {
  const { data, readFailed, reload } = usePageData(() => loadDashboard(client, auditYear), { empty: () => null as never });
  const [version, setVersion] = useState<VersionState>({ current: null, result: null });
  const [setupDismissed, setSetupDismissed] = useState(() => readFlag(SETUP_DISMISSED_KEY) === '1');
  const [skipped, setSkipped] = useState(() => readFlag(SKIPPED_VERSION_KEY));
  const [seasonDismissed, setSeasonDismissed] = useState(() => readFlag(SEASON_DISMISSED_KEY));
  const [calendarMessage, setCalendarMessage] = useState<string | null>(null);
  const [calendarBusy, setCalendarBusy] = useState(false);
  const nudge = isInsideHost() ? null : previewNudge();
  const optIn = data?.settings.updateCheckOptIn ?? false;

  // The first load is the page data's own; another audit year reads its own figures.
  const shownYear = useRef(auditYear);
  useEffect(() => {
    if (shownYear.current === auditYear) return;
    shownYear.current = auditYear;
    void reload();
  }, [auditYear, reload]);

  // Each opening of the page checks once, inside the host and only when the user opted in.
  useEffect(() => {
    if (!isInsideHost() || !optIn) return;
    let current = true;
    void (async () => {
      let running: string;
      try {
        running = await app.version();
      } catch {
        return;
      }
      const result = await fetchLatestVersion(appConfig.versionFileUrl, appConfig.productPageUrl);
      if (current) setVersion({ current: running, result });
    })();
    return () => {
      current = false;
    };
  }, [optIn]);

  if (readFailed) {
    return (
      <PageFrame maxWidth={HOME_PAGE_WIDTH} heading={pageLabel('home')}>
        <ReadFailureNotice text={HOME_READ_FAILURE} />
      </PageFrame>
    );
  }
  if (data === null) {
    return (
      <PageFrame maxWidth={HOME_PAGE_WIDTH} heading={pageLabel('home')}>
        <LoadingNotice />
      </PageFrame>
    );
  }

  const now = new Date();
  // Until another year's figures land, the page shows the year they were read for throughout.
  const figures = dashboardFigures(data, todayDate(), now);
  const items = attentionItems(figures);
  const tiles = dashboardTiles(figures);
  const name = data.settings.organizationName.trim();

  let notice: NoticeShown | null = null;
  const shownVersion: VersionState =
    nudge === 'update' ? { current: '1.0.0', result: { latest: '9.9.9', releasePage: appConfig.productPageUrl } } : version;
  if (shownVersion.current && shownVersion.result && isNewerVersion(shownVersion.result.latest, shownVersion.current) && shownVersion.result.latest !== skipped) {
    notice = { kind: 'update', current: shownVersion.current, result: shownVersion.result };
  } else if ((nudge === 'season' || isEvaluationSeason(now)) && seasonDismissed !== String(now.getFullYear())) {
    notice = { kind: 'season', year: auditYear, releasePage: version.result?.releasePage ?? appConfig.productPageUrl };
  }

  const dismissNotice = () => {
    if (notice?.kind === 'update') {
      writeFlag(SKIPPED_VERSION_KEY, notice.result.latest);
      setSkipped(notice.result.latest);
    } else {
      const year = String(now.getFullYear());
      writeFlag(SEASON_DISMISSED_KEY, year);
      setSeasonDismissed(year);
    }
  };

  const intro = (
    <>
      {`FY${figures.year} at a glance \u2014 every number opens its screen.`}
      {name === '' && (
        <>
          {' '}
          <TextLinkButton onClick={() => navigate('settings')}>Name your organization in Settings</TextLinkButton>
          {' \u2014 it prints on everything a reviewer sees.'}
        </>
      )}
    </>
  );

  const addToCalendar = async () => {
    setCalendarBusy(true);
    setCalendarMessage(null);
    try {
      const records = await loadDueDateRecords(client, auditYear);
      const count = saveCalendar(buildCalendar(records, auditYear, name, new Date(), todayDate()), auditYear);
      setCalendarMessage(savedCalendarText(count, auditYear));
    } catch (failure) {
      setCalendarMessage(`The calendar could not be saved: ${messageOf(failure)}`);
    } finally {
      setCalendarBusy(false);
    }
  };
  const actions = (
    <SecondaryButton onClick={() => void addToCalendar()} disabled={calendarBusy}>
      Add to calendar
    </SecondaryButton>
  );

  return (
    <PageFrame maxWidth={HOME_PAGE_WIDTH} heading={name || 'Your audit organization'} actions={actions} intro={intro} className="home-page">
      <div className="home-stack">
        {calendarMessage ? (
          <p className="home-calendar-saved" role="status">
            {calendarMessage}
          </p>
        ) : null}
        {notice && <HomeNotice notice={notice} onOpen={openAddress} onDismiss={dismissNotice} />}
        {!figures.anyEngagement && !setupDismissed && (
          <SetupChecklist
            navigate={navigate}
            onDismiss={() => {
              writeFlag(SETUP_DISMISSED_KEY, '1');
              setSetupDismissed(true);
            }}
          />
        )}
        <section className="orv-card home-attention" aria-label="Needs attention">
          <div className="home-caption">Needs attention</div>
          {items.length === 0 ? (
            <p className="home-all-clear">{`All clear \u2014 nothing needs attention for FY${figures.year}.`}</p>
          ) : (
            <ul className="home-items">
              {items.map((item) => (
                <li key={item.text}>
                  <button type="button" className={`home-item home-tone-${item.tone}`} onClick={() => navigate(item.opens)}>
                    {`\u2022 ${item.text}`}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
        <div className="home-tiles">
          {tiles.map((tile) => (
            <button key={tile.opens} type="button" className="orv-card home-tile" onClick={() => navigate(tile.opens)}>
              <span className="home-tile-caption">{pageLabel(tile.opens)}</span>
              <span className="home-tile-value">{tile.value}</span>
              <span className="home-tile-sub">{tile.sub}</span>
              {tile.flag ? (
                <span className={`home-tile-flag home-tone-${tile.flag.tone}`}>{tile.flag.text}</span>
              ) : (
                <span className="home-tile-open">Open {'\u2192'}</span>
              )}
            </button>
          ))}
        </div>
      </div>
    </PageFrame>
  );
}
