import type { StaffRow } from './staff-rows';
import { isActive } from '../../client/rules/active-staff';
import { cpeBasisLabels, cpeStanding, isFullWindow, noHoursRequiredText, perYearLine, type YearLinePart } from '../../client/rules/cpe-standing';
import { shortDateText } from '../../kit/shown-date';
import { ringTitle } from './display';
import { avatarTone, initials, shownRole } from './people';
import { ProgressBar } from './progress-bar';
import { ProgressRing } from './progress-ring';

/** Each year's state joins the text before it, so the two never wrap apart. */
function yearLinePieces(parts: YearLinePart[]): YearLinePart[][] {
  const pieces: YearLinePart[][] = [];
  for (const part of parts) {
    if (part.state && pieces.length > 0) pieces[pieces.length - 1]!.push(part);
    else pieces.push([part]);
  }
  return pieces;
}

export interface StaffCardProps {
  row: StaffRow;
  auditYear: number;
  /** The local clock: which CPE years have ended. */
  today: Date;
  selected: boolean;
  onSelect: () => void;
}

/** One person's CPE standing for the window ending with the audit year; the whole card selects them. */
export function StaffCard({ row, auditYear, today, selected, onSelect }: StaffCardProps) {
  const { staff, entries } = row;
  const standing = cpeStanding(entries, auditYear, today, staff);
  const { requirement } = standing;
  const ringHours = requirement.ringMinutes / 60;
  // A target of 0 is met; the card says why rather than drawing full green bars.
  const noHours = noHoursRequiredText(requirement, staff, shortDateText);
  const role = shownRole(staff.roles);
  const separated = !isActive(staff);
  const span = `${auditYear - 1}\u2013${auditYear}`;
  const classes = ['orv-card', 'staff-card'];
  if (selected) classes.push('orv-card-selected');
  if (separated) classes.push('staff-card-separated');

  return (
    <button type="button" className={classes.join(' ')} aria-pressed={selected} onClick={onSelect}>
      <span className="staff-card-head">
        <ProgressRing
          hours={standing.selectedYearHours}
          targetHours={ringHours}
          label={`CPE in ${auditYear}`}
          title={noHours ?? ringTitle(standing.window[1].minutes, ringHours)}
        >
          <span className={`staff-avatar staff-avatar-${avatarTone(role)}`} aria-hidden="true">
            {initials(staff.displayName)}
          </span>
        </ProgressRing>
        <span className="staff-card-who">
          <span className="staff-card-name">{staff.displayName}</span>
          <span className="staff-card-role">
            {role}
            {separated ? ' \u00b7 separated' : ''}
          </span>
        </span>
      </span>
      {!isFullWindow(requirement) && (
        <span className="staff-card-basis">
          {cpeBasisLabels[requirement.basis]}
          {requirement.basis !== 'NotSubject' && requirement.months < 24 ? ` \u00b7 prorated to ${requirement.months} of 24 months` : ''}
        </span>
      )}
      {noHours !== null && <span className="staff-card-no-hours">{noHours}</span>}
      {noHours === null && requirement.basis === 'Full' && (
        <ProgressBar label={`Total CPE ${span}`} minutes={standing.totalMinutes} targetHours={requirement.totalMinutes / 60} />
      )}
      {noHours === null && requirement.basis !== 'NotSubject' && (
        <ProgressBar
          label={`Government-specific ${span}`}
          minutes={standing.governmentMinutes}
          targetHours={requirement.governmentMinutes / 60}
        />
      )}
      <span className="staff-year-line">
        {yearLinePieces(perYearLine(standing)).map((piece, index) => (
          <span key={index} className={piece.length > 1 ? 'staff-year-piece' : undefined}>
            {piece.map((part, at) => (
              <span key={at} className={part.state ? `staff-year-${part.state.replace(' ', '-')}` : undefined}>
                {part.text}
              </span>
            ))}
          </span>
        ))}
      </span>
    </button>
  );
}
