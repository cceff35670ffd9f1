// The quality-management pages list their records under the eight SQM
// components, in component order, each with its label and hint.
import type { ReactNode } from 'react';
import { sqmComponents, type SqmComponentKey } from '../content/sqm-components';
import './sqm-groups.css';

export interface ComponentGroupRows<T> {
  component: (typeof sqmComponents)[number];
  rows: T[];
}

/** The rows of each component that has any, in component order; rows keep their list order. */
export function groupByComponent<T extends { component: string }>(rows: readonly T[]): ComponentGroupRows<T>[] {
  return sqmComponents
    .map((component) => ({ component, rows: rows.filter((row) => row.component === component.key) }))
    .filter((group) => group.rows.length > 0);
}

export function ComponentGroup({ component, children }: { component: ComponentGroupRows<unknown>['component']; children: ReactNode }) {
  return (
    <section className="orv-sqm-group" aria-label={component.label}>
      <div className="orv-sqm-group-label orv-keep-with-next">{component.label}</div>
      <div className="orv-sqm-group-hint">{component.hint}</div>
      <div className="orv-stack">{children}</div>
    </section>
  );
}

/** A starter row's stable code, such as "RAP-1" or "POL-ENG". */
export function CodeChip({ code }: { code: string }) {
  return <span className="orv-code-chip">{code}</span>;
}

export interface SqmComponentSelectProps {
  value: SqmComponentKey;
  onChange: (component: SqmComponentKey) => void;
  disabled?: boolean;
}

/** The eight component labels in component order; the stored key is the value. */
export function SqmComponentSelect({ value, onChange, disabled }: SqmComponentSelectProps) {
  return (
    <select value={value} disabled={disabled} onChange={(event) => onChange(event.target.value as SqmComponentKey)}>
      {sqmComponents.map((component) => (
        <option key={component.key} value={component.key}>
          {component.label}
        </option>
      ))}
    </select>
  );
}
