// The Risk Assessment page: the organisation-wide register of quality
// objectives, the risks to each and the responses to each risk. It spans all
// years, so the audit year is not among its props.
import { useRef, useState } from 'react';
import type { DataClient } from '../../client/data-client';
import type { QualityObjective, QualityResponse, QualityRisk } from '../../client/records/quality';
import { defaultSqmComponent } from '../../content/sqm-components';
import { PrimaryButton, SecondaryButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { actionFailedText, ErrorLine, LoadingNotice, messageOf, ReadFailureNotice } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import { ComponentGroup, groupByComponent } from '../../kit/sqm-groups';
import type { ClientPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { ObjectiveCard, type OpenForms, type RegisterActions } from './objective-card';
import { ObjectiveForm, type ObjectiveValues } from './register-forms';
import { missingObjectiveCount, seedSuccessText } from './risk-rules';
import './quality-page.css';

export const QUALITY_PAGE_WIDTH = 800;

export const REGISTER_READ_FAILURE =
  'Couldn\u2019t read the register \u2014 your records are intact. Close and reopen the app; ' +
  'if this persists, check that no backup or antivirus tool is holding the database file.';

interface Register {
  objectives: QualityObjective[];
  risks: QualityRisk[];
  responses: QualityResponse[];
}

async function loadRegister(client: DataClient): Promise<Register> {
  const [objectives, risks, responses] = await Promise.all([
    client.listQualityObjectives(),
    client.listQualityRisks(),
    client.listQualityResponses(),
  ]);
  return { objectives, risks, responses };
}


const closedForms: OpenForms = { riskFor: null, responseFor: null, editRisk: null, editResponse: null };

function Intro() {
  return (
    <>
      The 2024 Yellow Book requires a <strong>risk-based</strong> system of quality management: state your quality
      objectives across the eight SQM components, the risks to achieving them, and the responses that address each risk.{' '}
      <em>This register is organization-wide and spans all years {'\u2014'} the audit-year selector in the header doesn{'\u2019'}t filter it.</em>
    </>
  );
}

export function QualityPage({ client }: ClientPageProps) {
  const { data, readFailed, recordsRead, reload } = usePageData(() => loadRegister(client), {
    empty: () => ({ objectives: [], risks: [], responses: [] }),
  });
  const [seeding, setSeeding] = useState(false);
  // Two clicks in one frame both see the old state; the ref sees the first.
  const seedRunning = useRef(false);
  const [seedError, setSeedError] = useState<string | null>(null);
  const [seedSuccess, setSeedSuccess] = useState<string | null>(null);
  const [deleteError, setDeleteError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [editObjectiveId, setEditObjectiveId] = useState<string | null>(null);
  const [open, setOpenForms] = useState<OpenForms>(closedForms);
  // The starter pack's message is about that one load: the next action takes it away.
  const clearSeedMessage = () => {
    setSeedSuccess(null);
    setSeedError(null);
  };
  const setOpen = (change: Partial<OpenForms>) => {
    clearSeedMessage();
    setOpenForms((current) => ({ ...current, ...change }));
  };
  const startAdding = () => {
    clearSeedMessage();
    setAdding(true);
  };

  const seed = async () => {
    if (seedRunning.current) return;
    seedRunning.current = true;
    clearSeedMessage();
    setSeeding(true);
    try {
      const result = await client.seedQmgStarterPack();
      await reload();
      setSeedSuccess(seedSuccessText(result.added, result.skippedExisting));
    } catch (failure) {
      setSeedError(`Couldn\u2019t load the starter pack: ${messageOf(failure)}`);
    } finally {
      seedRunning.current = false;
      setSeeding(false);
    }
  };

  const remove = async (run: () => Promise<void>) => {
    clearSeedMessage();
    setDeleteError(null);
    try {
      await run();
    } catch (failure) {
      setDeleteError(actionFailedText('Delete', failure));
      return;
    }
    await reload();
  };

  const createObjective = async (values: ObjectiveValues) => {
    await client.createQualityObjective({ component: values.component, text: values.text });
    setAdding(false);
    await reload();
  };

  const updateObjective = async (objective: QualityObjective, values: ObjectiveValues) => {
    await client.updateQualityObjective(objective.id, { component: values.component, text: values.text });
    setEditObjectiveId((current) => (current === objective.id ? null : current));
    await reload();
  };

  const actions: RegisterActions = {
    open,
    setOpen,
    editObjective: (objective) => {
      clearSeedMessage();
      setEditObjectiveId(objective.id);
    },
    deleteObjective: (objective) => void remove(() => client.deleteQualityObjective(objective.id)),
    createRisk: async (objective, values) => {
      await client.createQualityRisk({ objectiveId: objective.id, ...values });
      setOpenForms((current) => (current.riskFor === objective.id ? { ...current, riskFor: null } : current));
      await reload();
    },
    updateRisk: async (risk, values) => {
      await client.updateQualityRisk(risk.id, values);
      setOpenForms((current) => (current.editRisk === risk.id ? { ...current, editRisk: null } : current));
      await reload();
    },
    deleteRisk: (risk) => void remove(() => client.deleteQualityRisk(risk.id)),
    createResponse: async (risk, description) => {
      await client.createQualityResponse({ riskId: risk.id, description });
      setOpenForms((current) => (current.responseFor === risk.id ? { ...current, responseFor: null } : current));
      await reload();
    },
    updateResponse: async (response, description) => {
      await client.updateQualityResponse(response.id, { description });
      setOpenForms((current) => (current.editResponse === response.id ? { ...current, editResponse: null } : current));
      await reload();
    },
    deleteResponse: (response) => void remove(() => client.deleteQualityResponse(response.id)),
  };

  const objectives = data?.objectives ?? [];
  const missing = missingObjectiveCount(objectives);
  const headerActions = adding ? null : (
    <>
      {objectives.length > 0 && missing >= 1 ? (
        <SecondaryButton disabled={seeding} onClick={() => void seed()}>
          {seeding ? 'Adding\u2026' : `Add missing GAGAS objectives (${missing})`}
        </SecondaryButton>
      ) : null}
      <PrimaryButton disabled={!recordsRead} onClick={startAdding}>
        + Add quality objective
      </PrimaryButton>
    </>
  );

  return (
    <PageFrame
      maxWidth={QUALITY_PAGE_WIDTH}
      heading={qualityManagementHeading(pageTitle('quality'))}
      actions={headerActions}
      intro={<Intro />}
      className="quality-page"
    >
      {readFailed && <ReadFailureNotice text={REGISTER_READ_FAILURE} />}
      <ErrorLine message={seedError} />
      {seedSuccess ? (
        <p className="quality-seed-success" role="status">
          {seedSuccess}
        </p>
      ) : null}
      <ErrorLine message={deleteError} />
      {data === null ? (
        <LoadingNotice />
      ) : (
        <div className="orv-stack">
          {adding && (
            <ObjectiveForm
              editing={false}
              initial={{ component: defaultSqmComponent, text: '' }}
              onCancel={() => setAdding(false)}
              onSave={createObjective}
            />
          )}
          {objectives.length === 0 && !adding ? (
            <Card className="quality-empty" label="Start your quality-management register">
              <h2 className="quality-empty-heading">Start your quality-management register</h2>
              <p className="quality-empty-text">
                Load the GAGAS starter pack to populate all eight SQM components with the 2024 Yellow Book{'\u2019'}s quality
                objectives {'\u2014'} then add your own risks and responses. Or build the register from scratch.
              </p>
              <div className="quality-empty-buttons">
                <PrimaryButton disabled={seeding || !recordsRead} onClick={() => void seed()}>
                  {seeding ? 'Loading\u2026' : 'Load GAGAS starter pack (30 objectives)'}
                </PrimaryButton>
                <SecondaryButton disabled={!recordsRead} onClick={startAdding}>
                  Add one manually
                </SecondaryButton>
              </div>
            </Card>
          ) : null}
          {groupByComponent(objectives).map(({ component, rows }) => (
            <ComponentGroup key={component.key} component={component}>
              {rows.map((objective) => {
                const risks = data.risks.filter((risk) => risk.objectiveId === objective.id);
                return objective.id === editObjectiveId ? (
                  <ObjectiveForm
                    key={objective.id}
                    editing
                    initial={{ component: objective.component, text: objective.text }}
                    onCancel={() => setEditObjectiveId(null)}
                    onSave={(values) => updateObjective(objective, values)}
                  />
                ) : (
                  <ObjectiveCard key={objective.id} objective={objective} risks={risks} responses={data.responses} actions={actions} />
                );
              })}
            </ComponentGroup>
          ))}
        </div>
      )}
    </PageFrame>
  );
}
