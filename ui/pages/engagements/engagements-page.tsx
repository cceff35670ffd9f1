// The Engagements page: the audit year's register, the add and edit forms,
// and where each engagement's independence assessment stands.
import { useState } from 'react';
import type { DataClient } from '../../client/data-client';
import type { Engagement, IndependenceAssessment } from '../../client/records/engagements';
import { PrimaryButton } from '../../kit/buttons';
import { ErrorLine, LoadingNotice, ReadFailureNotice, actionFailedText } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle } from '../../shell/pages';
import { EngagementCard } from './engagement-card';
import { EngagementForm } from './engagement-form';
import { editEngagementValues, newEngagementValues, type EngagementFormValues } from './engagement-form-values';
import { assessmentOf } from './independence-line';
import './engagements-page.css';

export const ENGAGEMENTS_PAGE_WIDTH = 800;
export const ENGAGEMENTS_INTRO =
  'The register of audit engagements. Each GAGAS engagement requires a Ch. 3 independence assessment before fieldwork begins.';

export function emptyYearText(year: number): string {
  return (
    `No engagements for ${year} yet \u2014 add your first with \u201c+ Add engagement\u201d above. ` +
    'New shop? Name your organization in Settings first.'
  );
}

interface Register {
  engagements: Engagement[];
  assessments: IndependenceAssessment[];
}

async function loadRegister(client: DataClient): Promise<Register> {
  const [engagements, assessments] = await Promise.all([client.listEngagements(), client.listIndependence()]);
  return { engagements, assessments };
}

export function EngagementsPage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, reload } = usePageData(() => loadRegister(client), {
    empty: () => ({ engagements: [], assessments: [] }),
  });
  const [adding, setAdding] = useState(false);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [pageError, setPageError] = useState<string | null>(null);
  const currentYear = new Date().getFullYear();

  const create = async (values: EngagementFormValues) => {
    const entity = values.entity.trim();
    await client.createEngagement({
      title: values.title.trim(),
      ...(entity ? { entity } : {}),
      category: values.category,
      status: values.status,
      year: values.year,
    });
    setAdding(false);
    await reload();
  };

  const update = async (engagement: Engagement, values: EngagementFormValues) => {
    await client.updateEngagement(engagement.id, {
      title: values.title.trim(),
      entity: values.entity.trim() || null,
      category: values.category,
      status: values.status,
      year: values.year,
    });
    setEditingId((current) => (current === engagement.id ? null : current));
    await reload();
  };

  const remove = async (engagement: Engagement) => {
    setPageError(null);
    try {
      await client.deleteEngagement(engagement.id);
    } catch (failure) {
      setPageError(actionFailedText('Delete', failure));
      return;
    }
    await reload();
  };

  const listed = data?.engagements.filter((engagement) => engagement.year === auditYear) ?? [];

  return (
    <PageFrame
      maxWidth={ENGAGEMENTS_PAGE_WIDTH}
      heading={pageTitle('engagements')}
      actions={adding ? null : <PrimaryButton onClick={() => setAdding(true)}>+ Add engagement</PrimaryButton>}
      intro={ENGAGEMENTS_INTRO}
      className="engagements-page"
    >
      {readFailed && <ReadFailureNotice object="engagement data" />}
      <ErrorLine message={pageError} />
      {data === null ? (
        <LoadingNotice />
      ) : (
        <div className="orv-stack">
          {adding && (
            <EngagementForm
              editing={false}
              initial={newEngagementValues(auditYear)}
              currentYear={currentYear}
              onCancel={() => setAdding(false)}
              onSave={create}
            />
          )}
          {listed.length === 0 ? (
            !readFailed && <p className="orv-empty">{emptyYearText(auditYear)}</p>
          ) : (
            listed.map((engagement) =>
              engagement.id === editingId ? (
                <EngagementForm
                  key={engagement.id}
                  editing
                  initial={editEngagementValues(engagement)}
                  currentYear={currentYear}
                  onCancel={() => setEditingId(null)}
                  onSave={(values) => update(engagement, values)}
                />
              ) : (
                <EngagementCard
                  key={engagement.id}
                  engagement={engagement}
                  assessment={assessmentOf(engagement.id, data.assessments)}
                  onEdit={() => setEditingId(engagement.id)}
                  onDelete={() => void remove(engagement)}
                />
              ),
            )
          )}
        </div>
      )}
    </PageFrame>
  );
}
