// An objective with its risks, and each risk with its responses. Which forms
// are open is the page's state: at most one of each kind at a time.
import type { QualityObjective, QualityResponse, QualityRisk } from '../../client/records/quality';
import { DashedButton, SmallButton } from '../../kit/buttons';
import { Card, CardHead } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { Pill } from '../../kit/pill';
import { CodeChip } from '../../kit/sqm-groups';
import { ResponseForm, RiskForm, newRiskValues, type RiskValues } from './register-forms';
import { ratingTones, riskRating } from './risk-rules';
import { HistoryLink } from '../../kit/record-history';

export interface OpenForms {
  riskFor: string | null;
  responseFor: string | null;
  editRisk: string | null;
  editResponse: string | null;
}

/** What the cards ask of the page. Each save rejects to keep its form open. */
export interface RegisterActions {
  open: OpenForms;
  setOpen: (change: Partial<OpenForms>) => void;
  editObjective: (objective: QualityObjective) => void;
  deleteObjective: (objective: QualityObjective) => void;
  createRisk: (objective: QualityObjective, values: RiskValues) => Promise<void>;
  updateRisk: (risk: QualityRisk, values: RiskValues) => Promise<void>;
  deleteRisk: (risk: QualityRisk) => void;
  createResponse: (risk: QualityRisk, description: string) => Promise<void>;
  updateResponse: (response: QualityResponse, description: string) => Promise<void>;
  deleteResponse: (response: QualityResponse) => void;
}

const dense = { padding: '2px 8px', fontSize: 11 };

export function ObjectiveCard({
  objective,
  risks,
  responses,
  actions,
}: {
  objective: QualityObjective;
  risks: QualityRisk[];
  responses: QualityResponse[];
  actions: RegisterActions;
}) {
  const { open, setOpen } = actions;
  return (
    <Card className="quality-objective" label={objective.text}>
      <CardHead
        tools={
          <>
            <SmallButton onClick={() => actions.editObjective(objective)}>Edit</SmallButton>
            <ConfirmButton
              label="Delete"
              confirmLabel={risks.length > 0 ? 'Delete + risks?' : 'Confirm?'}
              onConfirm={() => actions.deleteObjective(objective)}
            />
          </>
        }
      >
        <div className="quality-objective-text">
          {objective.code ? <CodeChip code={objective.code} /> : null}
          <span>{objective.text}</span>
        </div>
      </CardHead>
      <div className="quality-risks">
        {risks.length === 0 ? <p className="quality-no-risks">No risks recorded for this objective.</p> : null}
        {risks.map((risk) =>
          open.editRisk === risk.id ? (
            <RiskForm
              key={risk.id}
              editing
              initial={{ description: risk.description, likelihood: risk.likelihood, impact: risk.impact }}
              onCancel={() => setOpen({ editRisk: null })}
              onSave={(values) => actions.updateRisk(risk, values)}
            />
          ) : (
            <RiskCard key={risk.id} risk={risk} responses={responses.filter((r) => r.riskId === risk.id)} actions={actions} />
          ),
        )}
        {open.riskFor === objective.id ? (
          <RiskForm
            editing={false}
            initial={newRiskValues}
            onCancel={() => setOpen({ riskFor: null })}
            onSave={(values) => actions.createRisk(objective, values)}
          />
        ) : (
          <div>
            <DashedButton onClick={() => setOpen({ riskFor: objective.id, responseFor: null })}>+ Add risk</DashedButton>
          </div>
        )}
      </div>
      <HistoryLink table="quality_objective" recordId={objective.id} name={objective.text} />
    </Card>
  );
}

function RiskCard({ risk, responses, actions }: { risk: QualityRisk; responses: QualityResponse[]; actions: RegisterActions }) {
  const { open, setOpen } = actions;
  const rating = riskRating(risk.likelihood, risk.impact);
  return (
    <div className="quality-risk" role="group" aria-label={risk.description}>
      <div className="quality-risk-head">
        <span className="quality-risk-description">{risk.description}</span>
        <div className="orv-card-tools">
          <Pill tone={ratingTones[rating]} className="quality-rating">
            {rating}
          </Pill>
          <SmallButton onClick={() => setOpen({ editRisk: risk.id })}>Edit</SmallButton>
          <ConfirmButton
            label={'\u2715'}
            name="Delete risk"
            confirmLabel={responses.length > 0 ? 'Delete + responses?' : 'Confirm?'}
            onConfirm={() => actions.deleteRisk(risk)}
            style={dense}
          />
        </div>
      </div>
      <div className="quality-risk-levels">{`Likelihood: ${risk.likelihood} \u00b7 Impact: ${risk.impact}`}</div>
      <HistoryLink table="quality_risk" recordId={risk.id} name={risk.description} />
      {responses.map((response) =>
        open.editResponse === response.id ? (
          <ResponseForm
            key={response.id}
            editing
            initial={response.description}
            onCancel={() => setOpen({ editResponse: null })}
            onSave={(description) => actions.updateResponse(response, description)}
          />
        ) : (
          <div key={response.id} className="quality-response" role="group" aria-label={response.description}>
            <div className="quality-response-line">
              <p className="quality-response-text-line">
                <span className="quality-response-word">Response</span> {response.description}
              </p>
              <div className="orv-card-tools">
                <SmallButton onClick={() => setOpen({ editResponse: response.id })}>Edit</SmallButton>
                <ConfirmButton
                  label={'\u2715'}
                  name="Delete response"
                  confirmLabel="Confirm?"
                  onConfirm={() => actions.deleteResponse(response)}
                  style={dense}
                />
              </div>
            </div>
            <HistoryLink table="quality_response" recordId={response.id} name={response.description} />
          </div>
        ),
      )}
      {open.responseFor === risk.id ? (
        <ResponseForm
          editing={false}
          initial=""
          onCancel={() => setOpen({ responseFor: null })}
          onSave={(description) => actions.createResponse(risk, description)}
        />
      ) : (
        <div>
          <DashedButton onClick={() => setOpen({ responseFor: risk.id, riskFor: null })}>+ Add response</DashedButton>
        </div>
      )}
    </div>
  );
}
