import type { ReactNode } from 'react';

export interface PageBodyProps {
  /** Each page sets its own, 760 to 900 pixels. */
  maxWidth: number;
  heading: ReactNode;
  intro?: ReactNode;
  children?: ReactNode;
}

/** The centred column every page is laid out in. */
export function PageBody({ maxWidth, heading, intro, children }: PageBodyProps) {
  return (
    <div className="orv-page" style={{ maxWidth }}>
      <h1 className="orv-page-heading">{heading}</h1>
      {intro !== undefined && <p className="orv-page-intro">{intro}</p>}
      {children}
    </div>
  );
}
