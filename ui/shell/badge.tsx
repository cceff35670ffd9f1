import type { ReactNode } from 'react';

/** green: done, current, independent, signed; amber: due soon, outstanding, in progress; red: overdue, missing. */
export type BadgeTone = 'green' | 'amber' | 'red';

export function Badge({ tone, children }: { tone: BadgeTone; children: ReactNode }) {
  return <span className={`orv-badge orv-badge-${tone}`}>{children}</span>;
}
