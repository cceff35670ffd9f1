// Shown instead of the application when the host found the database file
// damaged at start: what was found, where the file is, and the way back to
// the newest snapshot that passes the same check. Nothing here writes until
// the user asks for the restore.
import { useState } from 'react';
import { recovery as hostRecovery, type DatabaseHealth, type RestoreOutcome } from '../../client/host';
import { PrimaryButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ErrorLine, messageOf } from '../../kit/notices';
import { snapshotCountsText, snapshotSizeText, snapshotTakenText } from '../../kit/snapshot-text';
import './recovery-page.css';

export const RECOVERY_TITLE = 'The database file is damaged';
export const RECOVERY_INTRO =
  'Brellwick Tessary checks its database file every time it starts. This time the check found damage, so the file ' +
  'has not been opened: nothing in it has been changed, migrated or written.';
export const NO_INTACT_SNAPSHOT =
  'No snapshot passes the same check. Close the app and copy a backup of tarnwick.db from your own backup tool ' +
  'over the file above; keep the damaged file for support.';

export interface RecoveryPageProps {
  health: DatabaseHealth;
  restoreNewest?: () => Promise<RestoreOutcome>;
  /** Opens the application on the restored file. */
  onContinue?: () => void;
}

export function RecoveryPage({
  health,
  restoreNewest = () => hostRecovery.restoreNewest(),
  onContinue = () => window.location.reload(),
}: RecoveryPageProps) {
  const [restoring, setRestoring] = useState(false);
  const [outcome, setOutcome] = useState<RestoreOutcome | null>(null);
  const [error, setError] = useState<string | null>(null);
  const snapshot = health.newestIntactSnapshot;

  const restore = async () => {
    setRestoring(true);
    setError(null);
    try {
      setOutcome(await restoreNewest());
    } catch (failure) {
      setError(`Restore failed: ${messageOf(failure)}`);
    } finally {
      setRestoring(false);
    }
  };

  return (
    <main className="recovery-page">
      <Card className="recovery-card" label="Damaged database">
        <h1 className="recovery-title">{RECOVERY_TITLE}</h1>
        <p className="recovery-text">{RECOVERY_INTRO}</p>
        <div className="recovery-field">
          <span className="orv-field-label">Database file</span>
          <code className="recovery-path">{health.databasePath}</code>
        </div>
        <div className="recovery-field">
          <span className="orv-field-label">What the check found</span>
          <ul className="recovery-problems">
            {health.problems.map((problem, index) => (
              <li key={index}>{problem}</li>
            ))}
          </ul>
        </div>
        {outcome ? (
          <div className="recovery-done" role="status">
            <p className="recovery-text">
              <strong>Restored.</strong>{' '}
              {snapshot
                ? `The snapshot taken ${snapshotTakenText(snapshot)} (${snapshotCountsText(snapshot)}) is in place`
                : 'The snapshot is in place'}
              , and the damaged file is kept as <code className="recovery-path">{outcome.keptAs}</code>.
            </p>
            <PrimaryButton onClick={onContinue}>Open Brellwick Tessary</PrimaryButton>
          </div>
        ) : snapshot ? (
          <div className="recovery-offer">
            <p className="recovery-text">
              The newest snapshot that passes the same check was taken <strong>{snapshotTakenText(snapshot)}</strong> (
              {snapshotSizeText(snapshot.sizeBytes)} {'\u00b7'} {snapshotCountsText(snapshot)}). Restoring it puts it in
              place of the damaged file, which is kept beside it under a new name {'\u2014'} never deleted. Anything entered
              after that snapshot was taken is not in it.
            </p>
            <PrimaryButton disabled={restoring} onClick={() => void restore()}>
              {restoring ? 'Restoring\u2026' : 'Restore this snapshot'}
            </PrimaryButton>
          </div>
        ) : (
          <p className="recovery-text">{NO_INTACT_SNAPSHOT}</p>
        )}
        <ErrorLine message={error} />
      </Card>
    </main>
  );
}
