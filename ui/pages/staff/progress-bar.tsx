import { hoursOneDecimal } from '../../client/conventions/figures';
import { progress } from '../../client/rules/cpe-standing';
import { barValueText } from './display';

export interface ProgressBarProps {
  label: string;
  minutes: number;
  targetHours: number;
}

/** A labelled 7-pixel bar: green once the target is met, amber before. */
export function ProgressBar({ label, minutes, targetHours }: ProgressBarProps) {
  const { share, met } = progress(minutes / 60, targetHours);
  const value = barValueText(minutes, targetHours);
  const state = met ? 'met' : 'open';
  return (
    <span className="staff-bar">
      <span className="staff-bar-label">
        <span>{label}</span>
        <span className={`staff-bar-value staff-bar-value-${state}`}>{value}</span>
      </span>
      <span
        className="staff-bar-track"
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={targetHours}
        aria-valuenow={Math.min(targetHours, Number(hoursOneDecimal(minutes)))}
        aria-valuetext={value}
      >
        <span className={`staff-bar-fill staff-fill-${state}`} style={{ width: `${share * 100}%` }} />
      </span>
    </span>
  );
}
