// The Independence & Objectivity page: the year's affirmations, then each
// engagement of the year with its assessment and team. Which editor, blank
// form and row forms are open lives here and is dropped when the page is left.
import { memo, useCallback, useMemo, useState, type ReactNode } from 'react';
import type { DataClient } from '../../client/data-client';
import type { Engagement, EngagementStaffing, IndependenceAssessment } from '../../client/records/engagements';
import type { Staff } from '../../client/records/staff';
import { ErrorLine, LoadingNotice, ReadFailureNotice } from '../../kit/notices';
import { useRecordAttachments, type RecordFiles } from '../../kit/attachments';
import type { AttachableTable } from '../../client/records/attachments';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { AffirmationsCard } from './affirmations-card';
import { BlankAffirmationForm, BlankStatementForm } from './blank-form';
import { EngagementCard } from './engagement-card';
import {
  affirmationRows,
  assessmentOf,
  emptyIndependenceData,
  engagementsOfYear,
  loadIndependenceData,
  teamsByEngagement,
  withAssessment,
} from './independence-data';
import { TeamCard } from './team-card';
import './independence-page.css';

export const INDEPENDENCE_PAGE_WIDTH = 800;

/** The blank affirmation form, or the engagement whose blank statement is shown. */
const AFFIRMATION_FORM = 'affirmation-form';
type BlankShown = typeof AFFIRMATION_FORM | string | null;

const intro = (
  <>
    GAGAS Ch. 3 requires the <strong>seven independence threats</strong> to be assessed on every Yellow Book engagement, with
    safeguards documented for any threat that is present.
  </>
);

interface EngagementSectionProps {
  client: DataClient;
  engagement: Engagement;
  assessment: IndependenceAssessment | undefined;
  team: EngagementStaffing[];
  staff: Staff[];
  organizationName: string;
  editing: boolean;
  blankShown: boolean;
  onEdit: (engagementId: string, open: boolean) => void;
  onToggleBlank: (engagementId: string) => void;
  reload: () => Promise<void>;
  onAssessmentSaved: (stored: IndependenceAssessment) => void;
  filesOf: (table: AttachableTable, recordId: string) => RecordFiles;
}

/**
 * One engagement with its team and blank statement. Its props stay the same
 * objects while its own records do, so a save on one engagement redraws that
 * one, not every engagement of a big year.
 */
const EngagementSection = memo(function EngagementSection(props: EngagementSectionProps) {
  const { engagement } = props;
  return (
    <div className="orv-stack">
      <EngagementCard
        client={props.client}
        engagement={engagement}
        assessment={props.assessment}
        editing={props.editing}
        onEdit={(open) => props.onEdit(engagement.id, open)}
        reload={props.reload}
        onAssessmentSaved={props.onAssessmentSaved}
        filesOf={props.filesOf}
      >
        <TeamCard
          client={props.client}
          engagement={engagement}
          team={props.team}
          staff={props.staff}
          blankShown={props.blankShown}
          onToggleBlank={() => props.onToggleBlank(engagement.id)}
          reload={props.reload}
          filesOf={props.filesOf}
        />
      </EngagementCard>
      {props.blankShown && (
        <BlankStatementForm title={engagement.title} entity={engagement.entity} organizationName={props.organizationName} />
      )}
    </div>
  );
});

const NO_TEAM: EngagementStaffing[] = [];
const INDEPENDENCE_FILES = ['independence_affirmation', 'engagement_staff', 'independence_assessment'] as const;

export function IndependencePage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, reload, update } = usePageData(() => loadIndependenceData(client), { empty: emptyIndependenceData });
  const files = useRecordAttachments(INDEPENDENCE_FILES);
  const [editing, setEditing] = useState<string | null>(null);
  // One blank form at a time: printing prints the one that is shown, alone.
  const [blank, setBlank] = useState<BlankShown>(null);
  const toggleBlank = useCallback(
    (wanted: Exclude<BlankShown, null>) => setBlank((shown) => (shown === wanted ? null : wanted)),
    [],
  );
  const edit = useCallback((engagementId: string, open: boolean) => setEditing(open ? engagementId : null), []);
  // An editor's save returns the stored assessment: it replaces the loaded one, with no read of the whole page.
  const assessmentSaved = useCallback(
    (stored: IndependenceAssessment) => update((current) => withAssessment(current, stored)),
    [update],
  );
  const teams = useMemo(() => teamsByEngagement(data?.teams ?? NO_TEAM), [data?.teams]);

  const frame = (content: ReactNode) => (
    <PageFrame
      maxWidth={INDEPENDENCE_PAGE_WIDTH}
      className="indep-page"
      heading={qualityManagementHeading(pageTitle('independence'))}
      intro={intro}
    >
      {content}
    </PageFrame>
  );

  if (data === null) return frame(<LoadingNotice />);
  // Unread records are not missing records: no "no staff" or "no engagements" text, and nothing to act on.
  if (readFailed) return frame(<ReadFailureNotice object="independence data" />);

  const engagements = engagementsOfYear(data, auditYear);
  return frame(
    <div className="orv-stack">
      <ErrorLine message={files.readFailure} />
      <AffirmationsCard
        client={client}
        year={auditYear}
        rows={affirmationRows(data, auditYear)}
        blankShown={blank === AFFIRMATION_FORM}
        onToggleBlank={() => toggleBlank(AFFIRMATION_FORM)}
        reload={reload}
        filesOf={files.files}
      />
      {blank === AFFIRMATION_FORM && <BlankAffirmationForm year={auditYear} organizationName={data.organizationName} />}
      {engagements.length === 0 ? (
        <p className="orv-empty">
          No engagements for {auditYear} {'\u2014'} add one on the Engagements screen, then assess its independence here.
        </p>
      ) : (
        engagements.map((engagement) => (
          <EngagementSection
            key={engagement.id}
            client={client}
            engagement={engagement}
            assessment={assessmentOf(data, engagement.id)}
            team={teams.get(engagement.id) ?? NO_TEAM}
            staff={data.staff}
            organizationName={data.organizationName}
            editing={editing === engagement.id}
            blankShown={blank === engagement.id}
            onEdit={edit}
            onToggleBlank={toggleBlank}
            reload={reload}
            onAssessmentSaved={assessmentSaved}
            filesOf={files.files}
          />
        ))
      )}
    </div>,
  );
}
