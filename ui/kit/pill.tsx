import type { ReactNode } from 'react';
import './kit.css';

/**
 * green: done, current, independent, signed; amber: due soon, outstanding, in progress; orange: high;
 * red: overdue, missing, critical;
 * steel: planned; muted: closed, past; mist: nothing to report.
 */
export type PillTone = 'green' | 'amber' | 'orange' | 'red' | 'steel' | 'muted' | 'mist';

/** A small rounded label, text colour on its background colour. */
export function Pill({ tone, children, className }: { tone: PillTone; children: ReactNode; className?: string }) {
  const classes = `orv-badge orv-badge-${tone}`;
  return <span className={className ? `${classes} ${className}` : classes}>{children}</span>;
}
