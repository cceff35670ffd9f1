// The Findings page: the findings raised on the audit year's engagements,
// with the add and edit forms.
import { useMemo, useState } from 'react';
import type { DataClient } from '../../client/data-client';
import type { Engagement } from '../../client/records/engagements';
import type { Finding } from '../../client/records/findings';
import { useAnnounce } from '../../kit/announcer';
import { useRecordAttachments } from '../../kit/attachments';
import { PrimaryButton } from '../../kit/buttons';
import { ErrorLine, LoadingNotice, ReadFailureNotice, actionFailedText } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import { WindowedList } from '../../kit/windowed-list';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle } from '../../shell/pages';
import { FindingCard } from './finding-card';
import { FindingForm } from './finding-form';
import { editFindingValues, findingFields, newFindingValues, type FindingFormValues } from './finding-form-values';
import './findings-page.css';

export const FINDINGS_PAGE_WIDTH = 800;
// A card with a few of its elements filled; drawn cards are measured.
const CARD_HEIGHT_ESTIMATE = 220;
// The page stack's gap (kit.css), kept between the cards of the register.
const STACK_GAP = 12;
export const FINDINGS_INTRO =
  'Findings raised on engagements, each stated with the Yellow Book Five C elements \u2014 condition, criteria, cause, ' +
  'effect, and recommendation \u2014 plus the management response.';

export function emptyFindingsText(year: number, hasEngagements: boolean): string {
  return hasEngagements
    ? `No findings for ${year} \u2014 use \u201c+ Add finding\u201d above.`
    : `Add an engagement for ${year} first \u2014 findings are raised on an engagement.`;
}

const FINDING_FILES = ['finding'] as const;

interface Register {
  findings: Finding[];
  engagements: Engagement[];
}

async function loadRegister(client: DataClient): Promise<Register> {
  const [findings, engagements] = await Promise.all([client.listFindings(), client.listEngagements()]);
  return { findings, engagements };
}

export function FindingsPage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, reload } = usePageData(() => loadRegister(client), {
    empty: () => ({ findings: [], engagements: [] }),
  });
  const files = useRecordAttachments(FINDING_FILES);
  const [adding, setAdding] = useState(false);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [pageError, setPageError] = useState<string | null>(null);
  const [addedId, setAddedId] = useState<string | null>(null);
  const announce = useAnnounce();

  const yearEngagements = useMemo(
    () => data?.engagements.filter((engagement) => engagement.year === auditYear) ?? [],
    [data, auditYear],
  );
  const titles = useMemo(() => new Map(data?.engagements.map((engagement) => [engagement.id, engagement.title])), [data]);
  const listed = useMemo(() => {
    const ids = new Set(yearEngagements.map((engagement) => engagement.id));
    return data?.findings.filter((finding) => finding.auditId !== null && ids.has(finding.auditId)) ?? [];
  }, [data, yearEngagements]);

  const create = async (values: FindingFormValues) => {
    const { title, severity, category, identifiedAt, dueDate, ...texts } = findingFields(values);
    const added = await client.createFinding({ engagementId: values.engagementId, title, severity, category, identifiedAt, dueDate, ...texts });
    setAdding(false);
    await reload();
    // The new card may sit far down a long register: it is brought into view with the focus.
    setAddedId(added.id);
    announce(`Finding ${added.shortId} added.`);
  };

  const update = async (finding: Finding, values: FindingFormValues) => {
    await client.updateFinding(finding.id, { ...findingFields(values), status: values.status });
    setEditingId((current) => (current === finding.id ? null : current));
    await reload();
  };

  const remove = async (finding: Finding) => {
    setPageError(null);
    try {
      await client.deleteFinding(finding.id);
    } catch (failure) {
      setPageError(actionFailedText('Delete', failure));
      return;
    }
    await reload();
  };

  const noEngagements = yearEngagements.length === 0;
  const addButton = (
    <PrimaryButton
      disabled={data === null || noEngagements}
      title={data !== null && noEngagements ? `Add a ${auditYear} engagement first` : undefined}
      onClick={() => setAdding(true)}
    >
      + Add finding
    </PrimaryButton>
  );

  return (
    <PageFrame
      maxWidth={FINDINGS_PAGE_WIDTH}
      heading={pageTitle('findings')}
      actions={adding ? null : addButton}
      intro={FINDINGS_INTRO}
      className="findings-page"
    >
      {readFailed && <ReadFailureNotice object="findings data" />}
      <ErrorLine message={pageError} />
      <ErrorLine message={files.readFailure} />
      {data === null ? (
        <LoadingNotice />
      ) : (
        <div className="orv-stack">
          {adding && (
            <FindingForm
              mode={{ kind: 'new', engagements: yearEngagements }}
              initial={newFindingValues(yearEngagements[0]?.id)}
              onCancel={() => setAdding(false)}
              onSave={create}
            />
          )}
          {listed.length === 0
            ? !readFailed && <p className="orv-empty">{emptyFindingsText(auditYear, !noEngagements)}</p>
            : (
                <WindowedList
                  items={listed}
                  itemKey={(finding) => finding.id}
                  estimatedHeight={CARD_HEIGHT_ESTIMATE}
                  gap={STACK_GAP}
                  focusKey={addedId}
                  renderItem={(finding) =>
                    finding.id === editingId ? (
                      <FindingForm
                        mode={{
                          kind: 'edit',
                          shortId: finding.shortId,
                          engagementTitle: titles.get(finding.auditId ?? '') ?? 'Unassigned',
                          framework: finding.framework,
                        }}
                        initial={editFindingValues(finding)}
                        onCancel={() => setEditingId(null)}
                        onSave={(values) => update(finding, values)}
                      />
                    ) : (
                      <FindingCard
                        finding={finding}
                        engagementTitle={titles.get(finding.auditId ?? '') ?? null}
                        onEdit={() => setEditingId(finding.id)}
                        onDelete={() => void remove(finding)}
                        files={files.files('finding', finding.id)}
                      />
                    )
                  }
                />
              )}
        </div>
      )}
    </PageFrame>
  );
}
