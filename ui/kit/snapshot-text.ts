// How a start-up snapshot of the database is described, on the settings page
// and on the recovery page alike.
import type { SnapshotSummary } from '../client/host';

/** When it was taken, in the user's locale and time zone: "December 15, 2026 at 9:14 AM". */
export function snapshotTakenText(snapshot: Pick<SnapshotSummary, 'takenAt'>, locale?: string): string {
  return new Date(snapshot.takenAt * 1000).toLocaleString(locale, { dateStyle: 'long', timeStyle: 'short' });
}

/** "940 KB", "12.4 MB": enough to tell a full copy from a nearly empty one. */
export function snapshotSizeText(bytes: number): string {
  if (bytes < 1024 * 1024) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  const megabytes = bytes / (1024 * 1024);
  return `${megabytes < 10 ? megabytes.toFixed(1) : Math.round(megabytes)} MB`;
}

const counted = (count: number | null, one: string, many: string) =>
  count === null ? null : `${count.toLocaleString('en-US')} ${count === 1 ? one : many}`;

/** "12 engagements · 1 finding · 9 staff"; what could not be counted is left out. */
export function snapshotCountsText(snapshot: Pick<SnapshotSummary, 'engagements' | 'findings' | 'staff'>): string {
  return [
    counted(snapshot.engagements, 'engagement', 'engagements'),
    counted(snapshot.findings, 'finding', 'findings'),
    counted(snapshot.staff, 'staff', 'staff'),
  ]
    .filter((part): part is string => part !== null)
    .join(' \u00b7 ');
}

/** Copies the host keeps of the database as it was just before a restore. */
export function isKeptBeforeRestore(snapshot: Pick<SnapshotSummary, 'name'>): boolean {
  return snapshot.name.includes('-before-restore');
}
