// The start-up snapshots, and restoring one in place of today's records. The
// host keeps the current database as a snapshot of its own first, so a
// restore can itself be undone from this list.
import { useEffect, useState } from 'react';
import { snapshots as hostSnapshots, type RestoreOutcome, type SnapshotSummary } from '../../client/host';
import { Card } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { ErrorLine, messageOf } from '../../kit/notices';
import { Pill } from '../../kit/pill';
import {
  isKeptBeforeRestore,
  snapshotCountsText,
  snapshotSizeText,
  snapshotTakenText,
} from '../../kit/snapshot-text';

export const SNAPSHOTS_INTRO =
  'Restoring puts a snapshot\u2019s records back in place of today\u2019s. The database as it is now is kept first as a ' +
  'snapshot of its own, so a restore can be undone the same way.';
export const NO_SNAPSHOTS = 'No snapshots yet \u2014 one is taken every time the app starts.';
export const PREVIEW_SNAPSHOTS = 'The installed app lists its snapshots here; the browser preview keeps none.';

export interface SnapshotService {
  list(): Promise<SnapshotSummary[]>;
  restore(name: string): Promise<RestoreOutcome>;
}

export interface SnapshotsCardProps {
  insideHost: boolean;
  service?: SnapshotService;
  /** Called once a restore is in place: the whole interface must read the records again. */
  onRestored?: () => void;
}

type Listing = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; items: SnapshotSummary[] };

export function SnapshotsCard({
  insideHost,
  service = hostSnapshots,
  onRestored = () => window.location.reload(),
}: SnapshotsCardProps) {
  const [listing, setListing] = useState<Listing>({ state: 'loading' });
  const [restoring, setRestoring] = useState<string | null>(null);
  const [restored, setRestored] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!insideHost) return;
    let current = true;
    service.list().then(
      (items) => current && setListing({ state: 'ready', items }),
      (failure) => current && setListing({ state: 'failed', message: messageOf(failure) }),
    );
    return () => {
      current = false;
    };
  }, [insideHost, service]);

  const restore = async (snapshot: SnapshotSummary) => {
    setRestoring(snapshot.name);
    setError(null);
    try {
      await service.restore(snapshot.name);
      setRestored(`Restored the snapshot of ${snapshotTakenText(snapshot)}. Reloading\u2026`);
      onRestored();
    } catch (failure) {
      setError(`Restore failed: ${messageOf(failure)}`);
      setRestoring(null);
    }
  };

  return (
    <Card className="settings-card" label="Snapshots">
      <div className="settings-rows">
        <div className="settings-card-title">Snapshots</div>
        {!insideHost ? (
          <p className="settings-small">{PREVIEW_SNAPSHOTS}</p>
        ) : (
          <>
            <p className="settings-text">{SNAPSHOTS_INTRO}</p>
            {listing.state === 'loading' ? <p className="settings-small">Reading the snapshots…</p> : null}
            {listing.state === 'failed' ? (
              <p className="settings-error">Couldn{'\u2019'}t list the snapshots: {listing.message}</p>
            ) : null}
            {listing.state === 'ready' && listing.items.length === 0 ? (
              <p className="settings-small">{NO_SNAPSHOTS}</p>
            ) : null}
            {listing.state === 'ready' && listing.items.length > 0 ? (
              <ul className="settings-snapshots" aria-label="Snapshots">
                {listing.items.map((snapshot) => (
                  <li key={snapshot.name} className="settings-snapshot">
                    <div className="settings-snapshot-text">
                      <div className="settings-snapshot-when">
                        {snapshotTakenText(snapshot)}
                        {isKeptBeforeRestore(snapshot) ? (
                          <span className="settings-snapshot-tag"> {'\u00b7'} kept before a restore</span>
                        ) : null}
                      </div>
                      <div className="settings-small">
                        {snapshot.intact
                          ? `${snapshotSizeText(snapshot.sizeBytes)} \u00b7 ${snapshotCountsText(snapshot)}`
                          : snapshotSizeText(snapshot.sizeBytes)}
                      </div>
                    </div>
                    {snapshot.intact ? (
                      <ConfirmButton
                        label={restoring === snapshot.name ? 'Restoring\u2026' : 'Restore'}
                        confirmLabel="Click again to restore"
                        disabled={restoring !== null}
                        onConfirm={() => void restore(snapshot)}
                      />
                    ) : (
                      <Pill tone="red">Damaged {'\u2014'} can{'\u2019'}t be restored</Pill>
                    )}
                  </li>
                ))}
              </ul>
            ) : null}
            {restored ? <p className="settings-restored">{restored}</p> : null}
            <ErrorLine message={error} />
          </>
        )}
      </div>
    </Card>
  );
}
