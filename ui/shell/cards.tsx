import type { FormEvent, ReactNode } from 'react';

export function Card({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={className ? `orv-card ${className}` : 'orv-card'}>{children}</div>;
}

export interface FormCardProps {
  /** Names the form: "New staff member", "Edit finding"… */
  caption: string;
  onSubmit?: (event: FormEvent<HTMLFormElement>) => void;
  children: ReactNode;
}

/** An inline create/edit form: a dashed card with a small caption. */
export function FormCard({ caption, onSubmit, children }: FormCardProps) {
  return (
    <form
      className="orv-card orv-form-card"
      aria-label={caption}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit?.(event);
      }}
    >
      <div className="orv-form-caption">{caption}</div>
      {children}
    </form>
  );
}

/** A label above its input; optional fields say so in the label. */
export function Field({ label, children, className }: { label: string; children: ReactNode; className?: string }) {
  return (
    <label className={className ? `orv-field ${className}` : 'orv-field'}>
      <span className="orv-field-label">{label}</span>
      {children}
    </label>
  );
}
