import type { ReactNode } from 'react';
import { progress } from '../../client/rules/cpe-standing';

const BOX = 52;
const STROKE = 3;
const RADIUS = (BOX - STROKE) / 2;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export interface ProgressRingProps {
  hours: number;
  targetHours: number;
  label: string;
  title: string;
  /** Drawn in the middle: the avatar. */
  children: ReactNode;
}

/** A ring around the avatar that fills clockwise from the top; with no target it stays an empty track. */
export function ProgressRing({ hours, targetHours, label, title, children }: ProgressRingProps) {
  const { share, met } = targetHours > 0 ? progress(hours, targetHours) : { share: 0, met: false };
  const centre = BOX / 2;
  return (
    <span className="staff-ring" title={title}>
      <svg
        width={BOX}
        height={BOX}
        viewBox={`0 0 ${BOX} ${BOX}`}
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={targetHours}
        aria-valuenow={Math.min(targetHours, Math.floor(hours * 10) / 10)}
        aria-valuetext={title}
      >
        <circle className="staff-ring-track" cx={centre} cy={centre} r={RADIUS} fill="none" strokeWidth={STROKE} />
        {share > 0 && (
          <circle
            className={`staff-ring-fill staff-ring-fill-${met ? 'met' : 'open'}`}
            cx={centre}
            cy={centre}
            r={RADIUS}
            fill="none"
            strokeWidth={STROKE}
            strokeDasharray={CIRCUMFERENCE}
            strokeDashoffset={CIRCUMFERENCE * (1 - share)}
            // Circles are stroked from three o'clock; turn the start to the top.
            transform={`rotate(-90 ${centre} ${centre})`}
          />
        )}
      </svg>
      {children}
    </span>
  );
}
