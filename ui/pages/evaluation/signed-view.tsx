// A signed evaluation: locked, printable, with remediation still tracked.
import type { DataClient } from '../../client/data-client';
import type { QualityDeficiency, QualityEvaluation, RegisterSnapshot } from '../../client/records/monitoring';
import { changedSignedEvaluations } from '../../client/rules/signed-report';
import { SmallButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { useFreshCheck } from '../../kit/fresh-check';
import { WarningNotice } from '../../kit/notices';
import { Pill } from '../../kit/pill';
import { PrintButton } from '../../kit/print-button';
import { HistoryLink } from '../../kit/record-history';
import type { RecordFiles } from '../../kit/attachments';
import { EvaluationFiles } from './evaluation-files';
import { componentLabel } from '../../content/sqm-components';
import { EVALUATION_CHANGED_WARNING, longDate } from './evaluation-rules';
import { QcReport } from './qc-report';
import { VerifyReportCard } from './verify-report';

export interface SignedViewProps {
  client: DataClient;
  evaluation: QualityEvaluation;
  deficiencies: readonly QualityDeficiency[];
  liveRegister: RegisterSnapshot;
  organizationName: string;
  busy: boolean;
  onMarkRemediated: (deficiency: QualityDeficiency) => void;
  onReopen: (deficiency: QualityDeficiency) => void;
  files: RecordFiles;
}

export function SignedView(props: SignedViewProps) {
  const { client, evaluation, deficiencies, busy } = props;
  // The stored record hashed afresh when the view opens and again before printing.
  const check = useFreshCheck(
    async () => (await changedSignedEvaluations(client, (stored) => stored.id === evaluation.id)).length > 0,
    false,
    evaluation.id,
  );
  return (
    <>
      <div className="eval-signed-row orv-screen-only">
        <span>
          Signed {evaluation.signedAt ? longDate(evaluation.signedAt) : ''} — locked. Use Print to save the QC report as a
          PDF.
        </span>
        <PrintButton
          beforePrint={check.recheck}
          document={{ title: 'Quality Control Report', period: evaluation.periodLabel }}
        />
      </div>
      <div className="orv-screen-only eval-history">
        <HistoryLink table="quality_evaluation" recordId={evaluation.id} name={`evaluation ${evaluation.periodLabel}`} />
      </div>
      {check.value ? <WarningNotice className="orv-screen-only" text={EVALUATION_CHANGED_WARNING} /> : null}
      <EvaluationFiles evaluation={evaluation} files={props.files} />
      {deficiencies.length > 0 ? (
        <Card className="orv-screen-only" label="Remediation tracking">
          <h2 className="eval-card-title">Remediation tracking</h2>
          <p className="eval-note">
            The signed report is frozen, but remediation keeps living — GAGAS tracks deficiencies to completion. Marking
            one remediated stamps today's date; the report shows the current status.
          </p>
          <ul className="eval-tracking">
            {deficiencies.map((deficiency) => (
              <li key={deficiency.id} className="eval-tracking-row">
                <p className="eval-tracking-text">
                  <strong className="eval-tracking-component">{componentLabel(deficiency.component)}:</strong>{' '}
                  {deficiency.description}
                </p>
                <div className="eval-tracking-tools">
                  {deficiency.remediatedAt ? (
                    <>
                      <Pill tone="green">Remediated {longDate(deficiency.remediatedAt)}</Pill>
                      <SmallButton disabled={busy} onClick={() => props.onReopen(deficiency)}>
                        Reopen
                      </SmallButton>
                    </>
                  ) : (
                    <>
                      <Pill tone="amber">Open</Pill>
                      <SmallButton disabled={busy} onClick={() => props.onMarkRemediated(deficiency)}>
                        Mark remediated
                      </SmallButton>
                    </>
                  )}
                </div>
                <HistoryLink table="quality_deficiency" recordId={deficiency.id} name={deficiency.description} />
              </li>
            ))}
          </ul>
        </Card>
      ) : null}
      <VerifyReportCard client={props.client} evaluation={evaluation} />
      <QcReport
        evaluation={evaluation}
        deficiencies={deficiencies}
        liveRegister={props.liveRegister}
        organizationName={props.organizationName}
        recordChanged={check.value}
      />
    </>
  );
}
