// Deficiencies grouped by component: in the draft view with remove buttons,
// in the report without them.
import type { QualityDeficiency } from '../../client/records/monitoring';
import { HistoryLink } from '../../kit/record-history';
import { NO_DEFICIENCIES_TEXT, groupByComponent, longDate, severityLabel } from './evaluation-rules';

export function SeverityBadge({ severity }: { severity: string }) {
  const tone = severity === 'SevereDeficiency' ? 'eval-severity-severe' : 'eval-severity-plain';
  return <span className={`orv-badge eval-severity ${tone}`}>{severityLabel(severity)}</span>;
}

export interface DeficiencyListingProps {
  deficiencies: readonly QualityDeficiency[];
  /** Only a draft offers removal. */
  onRemove?: (deficiency: QualityDeficiency) => void;
  removeDisabled?: boolean;
}

export function DeficiencyListing({ deficiencies, onRemove, removeDisabled }: DeficiencyListingProps) {
  if (deficiencies.length === 0) return <p className="eval-none">{NO_DEFICIENCIES_TEXT}</p>;
  return (
    <div className="eval-groups">
      {groupByComponent(deficiencies).map((group) => (
        <div key={group.key} className="eval-group">
          <div className="eval-group-label">{group.label}</div>
          <ul className="eval-deficiencies">
            {group.items.map((deficiency) => (
              <li key={deficiency.id} className="eval-deficiency">
                <div className="eval-deficiency-body">
                  <SeverityBadge severity={deficiency.severity} />
                  <p className="eval-deficiency-description">{deficiency.description}</p>
                  {deficiency.rootCause ? <p className="eval-deficiency-line">Root cause: {deficiency.rootCause}</p> : null}
                  {deficiency.remediation ? (
                    <p className="eval-deficiency-line">Corrective action: {deficiency.remediation}</p>
                  ) : null}
                  {deficiency.remediatedAt ? (
                    <p className="eval-remediation eval-remediation-done">Remediated {longDate(deficiency.remediatedAt)}</p>
                  ) : (
                    <p className="eval-remediation eval-remediation-open">Remediation open</p>
                  )}
                  {onRemove ? <HistoryLink table="quality_deficiency" recordId={deficiency.id} name={deficiency.description} /> : null}
                </div>
                {onRemove ? (
                  <button
                    type="button"
                    className="eval-remove"
                    title="Remove"
                    aria-label="Remove"
                    disabled={removeDisabled}
                    onClick={() => onRemove(deficiency)}
                  >
                    {'\u2715'}
                  </button>
                ) : null}
              </li>
            ))}
          </ul>
        </div>
      ))}
    </div>
  );
}
