// The change history on Settings: how big it has grown, and the latest
// changes across the records, by page, with an export to CSV.
import { useEffect, useId, useState } from 'react';
import type { DataClient } from '../../client/data-client';
import { historyPages, type HistoryEntry, type HistoryPage, type HistorySize } from '../../client/records/history';
import { historySizeText } from '../../client/rules/history-words';
import { SecondaryButton, SmallButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ErrorLine, messageOf } from '../../kit/notices';
import { HistoryEntryItem } from '../../kit/record-history';
import { pageLabel } from '../../shell/pages';
import { buildRecentChangesExport, runExport } from '../csv/exports';
import { exportedText } from './settings-rules';

export const HISTORY_INTRO =
  'Every change to a record is kept in the database with it \u2014 what changed, from what, to what, and when \u2014 ' +
  'whichever way it was made. Backups and snapshots carry the history too.';
export const RECENT_CHANGES = 'Recent changes';

type Listing = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; entries: HistoryEntry[] };

export function RecentChanges({ client }: { client: DataClient }) {
  const [page, setPage] = useState<HistoryPage | ''>('');
  const [listing, setListing] = useState<Listing>({ state: 'loading' });
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const [exporting, setExporting] = useState(false);
  const filterId = useId();

  useEffect(() => {
    let current = true;
    setListing({ state: 'loading' });
    client.listRecentChanges(page ? { page } : {}).then(
      (entries) => current && setListing({ state: 'ready', entries }),
      (failure) => current && setListing({ state: 'failed', message: messageOf(failure) }),
    );
    return () => {
      current = false;
    };
  }, [client, page]);

  const exportChanges = async () => {
    setExporting(true);
    setMessage(null);
    try {
      const count = await runExport((c) => buildRecentChangesExport(c, page || undefined), client);
      setMessage({ ok: true, text: exportedText(count, 'change') });
    } catch (failure) {
      setMessage({ ok: false, text: `Export failed: ${messageOf(failure)}` });
    } finally {
      setExporting(false);
    }
  };

  return (
    <section className="settings-recent" aria-label={RECENT_CHANGES}>
      <div className="settings-recent-tools">
        <label className="settings-recent-filter" htmlFor={filterId}>
          <span>Page</span>
          <select id={filterId} className="orv-select" value={page} onChange={(event) => setPage(event.target.value as HistoryPage | '')}>
            <option value="">All pages</option>
            {historyPages.map((id) => (
              <option key={id} value={id}>
                {pageLabel(id)}
              </option>
            ))}
          </select>
        </label>
        <SmallButton disabled={exporting || listing.state !== 'ready' || listing.entries.length === 0} onClick={() => void exportChanges()}>
          Export CSV
        </SmallButton>
      </div>
      {message ? (
        message.ok ? (
          <p className="settings-saved" role="status">
            {message.text}
          </p>
        ) : (
          <ErrorLine message={message.text} />
        )
      ) : null}
      {listing.state === 'loading' ? <p className="settings-small">Reading the changes…</p> : null}
      {listing.state === 'failed' ? <ErrorLine message={`Couldn\u2019t read the changes: ${listing.message}`} /> : null}
      {listing.state === 'ready' && listing.entries.length === 0 ? <p className="settings-small">No changes recorded yet.</p> : null}
      {listing.state === 'ready' && listing.entries.length > 0 ? (
        // A long list scrolls inside the card: the focus stop lets a keyboard scroll it too.
        <ol className="orv-history-list settings-recent-list" tabIndex={0} aria-label="Recent changes, newest first">
          {listing.entries.map((entry) => (
            <HistoryEntryItem key={entry.id} entry={entry} showRecord />
          ))}
        </ol>
      ) : null}
    </section>
  );
}

export function HistoryCard({ client }: { client: DataClient }) {
  const [size, setSize] = useState<HistorySize | null | 'failed'>(null);
  const [open, setOpen] = useState(false);
  const panel = useId();

  useEffect(() => {
    let current = true;
    client.getHistorySize().then(
      (found) => current && setSize(found),
      () => current && setSize('failed'),
    );
    return () => {
      current = false;
    };
  }, [client]);

  return (
    <Card className="settings-card" label="Change history">
      <div className="settings-rows">
        <div className="settings-card-title">Change history</div>
        <p className="settings-text">{HISTORY_INTRO}</p>
        <p className="settings-text settings-history-size">
          {size === null ? 'Measuring\u2026' : size === 'failed' ? 'Its size could not be read.' : historySizeText(size)}
        </p>
        <div>
          <SecondaryButton aria-expanded={open} aria-controls={open ? panel : undefined} onClick={() => setOpen((was) => !was)}>
            {open ? `Hide ${RECENT_CHANGES.toLowerCase()}` : `Show ${RECENT_CHANGES.toLowerCase()}`}
          </SecondaryButton>
        </div>
        {open ? (
          <div id={panel}>
            <RecentChanges client={client} />
          </div>
        ) : null}
      </div>
    </Card>
  );
}
