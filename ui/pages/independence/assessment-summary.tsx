// A GAGAS engagement's assessment as it stands, while its editor is closed.
import type { IndependenceAssessment } from '../../client/records/engagements';
import { TextLinkButton } from '../../kit/buttons';
import { Pill } from '../../kit/pill';
import { threatTable, threatsIdentified } from './assessment-rules';
import { shownDay } from './display';

export function statusLine(assessment: IndependenceAssessment): string {
  let line: string = assessment.status;
  if (assessment.performedBy) line += ` \u00b7 assessed by ${assessment.performedBy}`;
  if (assessment.performedAt) line += ` on ${shownDay(assessment.performedAt)}`;
  return line;
}

export function AssessmentSummary({ assessment, onEdit }: { assessment: IndependenceAssessment; onEdit: () => void }) {
  return (
    <div className="indep-summary">
      <div className="indep-summary-head">
        <span className="indep-summary-status">{statusLine(assessment)}</span>
        <span className="orv-screen-only">
          <TextLinkButton onClick={onEdit}>Edit assessment</TextLinkButton>
        </span>
      </div>
      {threatsIdentified(assessment.threats) ? (
        <p className="indep-band indep-band-threats">Threats identified {'\u2014'} safeguards required and documented below.</p>
      ) : (
        <p className="indep-band indep-band-clear">No threats identified across all seven categories.</p>
      )}
      <ul className="indep-summary-threats" aria-label="Threats">
        {threatTable.map(({ key, label }) => {
          const entry = assessment.threats[key];
          return (
            <li key={key}>
              <span className="indep-summary-threat">
                {entry.isPresent ? (
                  <Pill tone="amber">Present</Pill>
                ) : (
                  <Pill tone="mist">None</Pill>
                )}
                <span>{label}</span>
              </span>
              {entry.isPresent && entry.safeguards ? (
                <p className="indep-safeguard">
                  <strong>Safeguard</strong> {entry.safeguards}
                </p>
              ) : null}
            </li>
          );
        })}
      </ul>
      {assessment.notes ? (
        <p className="indep-summary-notes">
          <strong>Notes </strong>
          {assessment.notes}
        </p>
      ) : null}
    </div>
  );
}
