import { useState } from 'react';
import type { DataClient } from '../../client/data-client';
import type { HostPlatform } from '../../client/host';
import { Card } from '../../kit/cards';
import { buildCpeLogExport, buildFindingsExport, buildSqmRegisterExport, runExport, type BuiltExport } from '../csv/exports';
import { appConfig } from '../../app-config';
import { exportedText, type ExportKind } from './settings-rules';
import { messageOf } from '../../kit/notices';


const exportsOffered: ReadonlyArray<{ label: string; kind: ExportKind; build: (client: DataClient) => Promise<BuiltExport> }> = [
  { label: 'Findings', kind: 'finding', build: buildFindingsExport },
  { label: 'CPE log', kind: 'CPE', build: buildCpeLogExport },
  { label: 'SQM register', kind: 'register', build: buildSqmRegisterExport },
];

export interface DataCardProps {
  client: DataClient;
  /** The database file's full path; null while it is being located (or for good when it cannot be). */
  databasePath: string | null;
  insideHost: boolean;
  /** The running version, when known. */
  version: string | null;
  /** Null until the host has said; the words on removing the program wait for it. */
  platform: HostPlatform | null;
}

type ExportMessage = { ok: true; text: string } | { ok: false; text: string };

export function DataCard({ client, databasePath, insideHost, version, platform }: DataCardProps) {
  const [exporting, setExporting] = useState(false);
  const [message, setMessage] = useState<ExportMessage | null>(null);

  const exportRecords = async (kind: ExportKind, build: (client: DataClient) => Promise<BuiltExport>) => {
    setExporting(true);
    setMessage(null);
    try {
      const count = await runExport(build, client);
      setMessage({ ok: true, text: exportedText(count, kind) });
    } catch (failure) {
      setMessage({ ok: false, text: `Export failed: ${messageOf(failure)}` });
    } finally {
      setExporting(false);
    }
  };

  const shownPath = insideHost ? (databasePath ?? 'Locating\u2026') : PREVIEW_PATH;
  return (
    <Card className="settings-card" label="Your data">
      <div className="settings-rows">
        <div className="settings-card-title">Your data</div>
        <p className="settings-text">
          Everything you enter lives in <strong>one file</strong> on this machine {'\u2014'} no server, no cloud:
        </p>
        <label className="orv-field">
          <span className="orv-field-label">Database file</span>
          <input
            type="text"
            readOnly
            className="settings-path"
            value={shownPath}
            title="Click to select, then Ctrl+C to copy"
            onFocus={(event) => event.currentTarget.select()}
          />
        </label>
        <p className="settings-text">
          <strong>To back up:</strong> close the app, then copy that file anywhere safe {'\u2014'} a USB drive, a network share,
          your backup tool. The copy is your complete backup. <strong>To restore it:</strong> close the app, move{' '}
          <code>tarnwick.db</code> (and <code>tarnwick.db-wal</code>, if it is there) into another folder, so today{'\u2019'}s
          records are kept, then copy your backup into its place as <code>tarnwick.db</code>.
        </p>
        <p className="settings-small">
          <strong>Automatic snapshots:</strong> every time the app starts, it saves a copy of the database to a{' '}
          <code>backups</code> folder next to that file (the 10 most recent are kept {'\u2014'} including one taken just before
          any version upgrade). To restore one, use Restore in the Snapshots card below: the database as it is now is kept
          first as a snapshot of its own, so a restore can be undone.
        </p>
        {platform === 'windows' ? (
          <p className="settings-warning">
            <strong>Before you uninstall or upgrade:</strong> if the uninstaller offers to remove application data, choose{' '}
            <strong>keep</strong> {'\u2014'} that file holds every engagement, finding, and signed report you have. Only remove
            it if you truly mean to erase everything.
          </p>
        ) : null}
        {platform === 'linux' ? (
          <p className="settings-warning">
            <strong>Before you remove or upgrade:</strong> removing the package (<code>sudo apt remove {LINUX_PACKAGE}</code>)
            or upgrading it takes the program only and leaves this data folder as it is {'\u2014'} that file holds every
            engagement, finding, and signed report you have. Only delete the folder if you truly mean to erase everything.
          </p>
        ) : null}
        <div>
          <span className="orv-field-label">Export your records (CSV, opens in Excel)</span>
          <div className="settings-exports">
            {exportsOffered.map(({ label, kind, build }) => (
              <button
                key={kind}
                type="button"
                className="orv-button orv-button-secondary settings-export"
                disabled={exporting}
                onClick={() => void exportRecords(kind, build)}
              >
                {label}
              </button>
            ))}
          </div>
          {message ? (
            <p className={message.ok ? 'settings-export-done' : 'settings-export-failed'} role="status">
              {message.text}
            </p>
          ) : null}
          <p className="settings-hint">Your data is yours {'\u2014'} these exports work at any time, no lock-in.</p>
        </div>
        <div className="settings-support">
          <span>
            <strong>Support:</strong> {appConfig.supportEmail} {'\u2014'} include the version at right and what you were doing.
          </span>
          <span className="settings-version">
            {insideHost ? `Brellwick Tessary${version ? ` v${version}` : ''}` : 'Brellwick Tessary (browser preview)'}
          </span>
        </div>
      </div>
    </Card>
  );
}

/** The Debian package's name, as apt knows it. */
const LINUX_PACKAGE = 'brellwick-tessary';

const PREVIEW_PATH = '%APPDATA%\\com.brellwick.localedition\\tarnwick.db (shown exactly in the installed app)';
