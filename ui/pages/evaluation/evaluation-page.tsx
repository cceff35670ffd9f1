// The Annual Evaluation page: start the year's evaluation, record deficiencies,
// conclude and sign; a signed evaluation prints as the Quality Control Report.
import { useRef, useState } from 'react';
import type { DataClient } from '../../client/data-client';
import type { QualityDeficiency, QualityEvaluation, RegisterSnapshot } from '../../client/records/monitoring';
import type { AppSettings } from '../../client/records/settings';
import { DashedButton, PrimaryButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ErrorLine, LoadingNotice, ReadFailureNotice, messageOf } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { useRecordAttachments } from '../../kit/attachments';
import { PageFrame } from '../../kit/page-frame';
import { Pill } from '../../kit/pill';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { DraftView } from './draft-view';
import { conclusionOf, deficienciesOf, duplicateLabelText, evaluationOfYear, isSigned, periodLabelFor } from './evaluation-rules';
import { SignedView } from './signed-view';
import './evaluation-page.css';

export const EVALUATION_PAGE_WIDTH = 820;
export const READ_FAILURE_TEXT =
  'Couldn\u2019t read the evaluation data \u2014 your records (including any signed evaluation) are intact. Close and ' +
  'reopen the app before creating anything new; if this persists, check that no backup or antivirus tool is holding ' +
  'the database file.';

interface EvaluationData {
  evaluations: QualityEvaluation[];
  deficiencies: QualityDeficiency[];
  register: RegisterSnapshot;
  settings: Pick<AppSettings, 'organizationName' | 'organizationHead'>;
}

async function loadEvaluationData(client: DataClient): Promise<EvaluationData> {
  const [evaluations, deficiencies, objectives, risks, responses, settings] = await Promise.all([
    client.listQualityEvaluations(),
    client.listQualityDeficiencies(),
    client.listQualityObjectives(),
    client.listQualityRisks(),
    client.listQualityResponses(),
    client.getSettings(),
  ]);
  return { evaluations, deficiencies, register: { objectives, risks, responses }, settings };
}

const emptyData = (): EvaluationData => ({
  evaluations: [],
  deficiencies: [],
  register: { objectives: [], risks: [], responses: [] },
  settings: { organizationName: '', organizationHead: '' },
});

function Intro() {
  return (
    <>
      The 2024 Yellow Book requires the audit organization to evaluate its system of quality management at least
      annually and document a <strong>conclusion</strong> on whether it provides reasonable assurance. The signed
      evaluation is your <strong>quality-control report</strong> for peer review.
    </>
  );
}

const EVALUATION_FILES = ['quality_evaluation'] as const;

export function EvaluationPage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, recordsRead, reload } = usePageData(() => loadEvaluationData(client), { empty: emptyData });
  const files = useRecordAttachments(EVALUATION_FILES);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // The state flag lags a render behind; a double click must not run twice.
  const running = useRef(false);
  const [actionError, setActionError] = useState<string | null>(null);

  /** One action at a time; its failure shows with `prefix`, and the lists reload either way. */
  const act = async (prefix: string, action: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setActionError(null);
    try {
      await action();
    } catch (failure) {
      setActionError(`${prefix}${messageOf(failure)}`);
    } finally {
      await reload();
      running.current = false;
      setBusy(false);
    }
  };

  const label = periodLabelFor(auditYear);
  const start = () => {
    if (data === null || running.current) return;
    if (evaluationOfYear(data.evaluations, auditYear) !== undefined) {
      setActionError(duplicateLabelText(label));
      return;
    }
    void act('Couldn\u2019t start the evaluation: ', async () => {
      const created = await client.createQualityEvaluation({ periodLabel: label });
      setSelectedId(created.id);
    });
  };

  if (data === null) {
    return (
      <div className="orv-page eval-page" style={{ maxWidth: EVALUATION_PAGE_WIDTH }}>
        <LoadingNotice />
      </div>
    );
  }

  const selected = data.evaluations.find((evaluation) => evaluation.id === selectedId) ?? null;
  const selectedDeficiencies = selected ? deficienciesOf(selected.id, data.deficiencies) : [];

  return (
    <PageFrame
      maxWidth={EVALUATION_PAGE_WIDTH}
      heading={qualityManagementHeading(pageTitle('evaluation'))}
      intro={<Intro />}
      className="eval-page"
    >
      <div className="orv-screen-only eval-top">
        {readFailed && <ReadFailureNotice text={READ_FAILURE_TEXT} />}
        <ErrorLine message={actionError} className="eval-action-error" />
        <ErrorLine message={files.readFailure} className="eval-action-error" />
        {data.evaluations.length === 0 ? (
          <Card className="eval-empty" label="No annual evaluation yet">
            <h2 className="eval-empty-title">No annual evaluation yet</h2>
            <p className="eval-empty-text">
              Start the evaluation for the current audit year, record any deficiencies, then sign a GAGAS conclusion to
              produce the QC report.
            </p>
            <PrimaryButton disabled={busy || !recordsRead} onClick={start}>
              {busy ? 'Starting\u2026' : `Start evaluation for ${label}`}
            </PrimaryButton>
          </Card>
        ) : (
          <>
            <ul className="eval-list" aria-label="Evaluations">
              {data.evaluations.map((evaluation) => {
                const chosen = evaluation.id === selectedId;
                const conclusion = conclusionOf(evaluation.conclusion);
                return (
                  <li key={evaluation.id}>
                    <button
                      type="button"
                      className={chosen ? 'eval-row eval-row-selected' : 'eval-row'}
                      aria-pressed={chosen}
                      onClick={() => setSelectedId(evaluation.id)}
                    >
                      <span className="eval-period">{evaluation.periodLabel}</span>
                      <Pill tone={isSigned(evaluation) ? 'green' : 'amber'}>{evaluation.status}</Pill>
                      {conclusion ? <span className="eval-row-conclusion">{conclusion.label}</span> : null}
                    </button>
                  </li>
                );
              })}
            </ul>
            <div>
              <DashedButton disabled={busy} onClick={start}>
                + New evaluation for {label}
              </DashedButton>
            </div>
          </>
        )}
      </div>
      {selected === null ? null : isSigned(selected) ? (
        <div className="orv-stack eval-selected">
        <SignedView
          key={selected.id}
          client={client}
          evaluation={selected}
          deficiencies={selectedDeficiencies}
          liveRegister={data.register}
          organizationName={data.settings.organizationName}
          busy={busy}
          onMarkRemediated={(deficiency) =>
            void act('Couldn\u2019t mark the deficiency remediated: ', async () => {
              await client.closeQualityDeficiency(deficiency.id);
            })
          }
          onReopen={(deficiency) =>
            void act('Couldn\u2019t reopen the deficiency: ', async () => {
              await client.reopenQualityDeficiency(deficiency.id);
            })
          }
          files={files.files('quality_evaluation', selected.id)}
        />
        </div>
      ) : (
        <div className="orv-screen-only orv-stack eval-selected">
          <DraftView
            key={selected.id}
            client={client}
            evaluation={selected}
            deficiencies={selectedDeficiencies}
            organizationHead={data.settings.organizationHead}
            busy={busy}
            reload={reload}
            files={files.files('quality_evaluation', selected.id)}
            onDelete={() =>
              void act('Couldn\u2019t delete the draft: ', async () => {
                await client.deleteQualityEvaluation(selected.id);
                setSelectedId(null);
              })
            }
            onRemove={(deficiency) =>
              void act('Couldn\u2019t remove the deficiency: ', async () => {
                await client.deleteQualityDeficiency(deficiency.id);
              })
            }
          />
        </div>
      )}
    </PageFrame>
  );
}
