import type { ReactNode } from 'react';
import './kit.css';

export interface PageFrameProps {
  /** Each page sets its own, 600 to 900 pixels. */
  maxWidth: number;
  heading: ReactNode;
  /** At the right of the heading: the page's main buttons. The row keeps its height without them. */
  actions?: ReactNode;
  intro?: ReactNode;
  className?: string;
  children?: ReactNode;
}

/** The centred column every page is laid out in: heading row, introduction, content. */
export function PageFrame({ maxWidth, heading, actions, intro, className, children }: PageFrameProps) {
  return (
    <div className={className ? `orv-page ${className}` : 'orv-page'} style={{ maxWidth }}>
      <div className="orv-page-heading-row">
        {/* Focusable by script: a page change and "Skip to the page" put the focus here. */}
        <h1 className="orv-page-heading" tabIndex={-1}>
          {heading}
        </h1>
        {actions ? <div className="orv-page-actions">{actions}</div> : null}
      </div>
      {intro !== undefined && <p className="orv-page-intro">{intro}</p>}
      {children}
    </div>
  );
}
