// The Settings page: the organisation's identity, where the data lives and
// how to keep it, the theme, and the opt-in for the online version check.
import { useEffect, useState } from 'react';
import { settingsFromRows } from '../../client/rules/settings-rules';
import type { AppSettings } from '../../client/records/settings';
import { app, isInsideHost, paths } from '../../client/host';
import { useHostPlatform } from '../../kit/host-platform';
import { PageFrame } from '../../kit/page-frame';
import type { SettingsPageProps } from '../../shell/page-props';
import { pageTitle } from '../../shell/pages';
import { AppearanceCard } from './appearance-card';
import { DataCard } from './data-card';
import { HistoryCard } from './history-card';
import { IdentityCard } from './identity-card';
import { SnapshotsCard } from './snapshots-card';
import { DATABASE_FILE_NAME } from './settings-rules';
import { UpdatesCard } from './updates-card';
import './settings-page.css';

export const SETTINGS_PAGE_WIDTH = 600;
export const SETTINGS_INTRO =
  "Your organization's identity. The name appears on the Peer Review Packet and anything you print, so a peer " +
  'reviewer sees your shop \u2014 not the software vendor.';

export function SettingsPage({ client, themePreference, onThemePreferenceChange }: SettingsPageProps) {
  const [stored, setStored] = useState<AppSettings | null>(null);
  const [databasePath, setDatabasePath] = useState<string | null>(null);
  const [version, setVersion] = useState<string | null>(null);
  const insideHost = isInsideHost();
  const platform = useHostPlatform();

  useEffect(() => {
    let current = true;
    // A failed read carries on with the defaults, without a message.
    client.getSettings().then(
      (settings) => current && setStored(settings),
      () => current && setStored(settingsFromRows([])),
    );
    if (insideHost) {
      // Either one unknown stays unknown, silently.
      paths
        .appDataDir()
        .then((folder) => paths.join(folder, DATABASE_FILE_NAME))
        .then((path) => current && setDatabasePath(path), () => undefined);
      app.version().then((found) => current && setVersion(found), () => undefined);
    }
    return () => {
      current = false;
    };
  }, [client, insideHost]);

  const write = async (patch: Partial<AppSettings>) => {
    const written = await client.updateSettings(patch);
    setStored(written);
    return written;
  };

  return (
    <PageFrame maxWidth={SETTINGS_PAGE_WIDTH} heading={pageTitle('settings')} intro={SETTINGS_INTRO} className="settings-page">
      <div className="settings-cards">
        <IdentityCard stored={stored} onSave={(fields) => write(fields)} />
        <DataCard client={client} databasePath={databasePath} insideHost={insideHost} version={version} platform={platform} />
        <SnapshotsCard insideHost={insideHost} />
        <HistoryCard client={client} />
        <AppearanceCard preference={themePreference} onChoose={onThemePreferenceChange} platform={platform} />
        <UpdatesCard platform={platform} stored={stored} onChange={(updateCheckOptIn) => write({ updateCheckOptIn })} />
      </div>
    </PageFrame>
  );
}
