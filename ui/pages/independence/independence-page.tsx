// The Independence & Objectivity page: the year's affirmations, then each
// engagement of the year with its assessment and team. Which editor, blank
// form and row forms are open lives here and is dropped when the page is left.
import { useState, type ReactNode } from 'react';
import { LoadingNotice, ReadFailureNotice } from '../../kit/notices';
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
  teamOf,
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

export function IndependencePage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, reload } = usePageData(() => loadIndependenceData(client), { empty: emptyIndependenceData });
  const [editing, setEditing] = useState<string | null>(null);
  // One blank form at a time: printing prints the one that is shown, alone.
  const [blank, setBlank] = useState<BlankShown>(null);
  const toggleBlank = (wanted: Exclude<BlankShown, null>) => setBlank((shown) => (shown === wanted ? null : wanted));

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
      <AffirmationsCard
        client={client}
        year={auditYear}
        rows={affirmationRows(data, auditYear)}
        blankShown={blank === AFFIRMATION_FORM}
        onToggleBlank={() => toggleBlank(AFFIRMATION_FORM)}
        reload={reload}
      />
      {blank === AFFIRMATION_FORM && <BlankAffirmationForm year={auditYear} organizationName={data.organizationName} />}
      {engagements.length === 0 ? (
        <p className="orv-empty">
          No engagements for {auditYear} {'\u2014'} add one on the Engagements screen, then assess its independence here.
        </p>
      ) : (
        engagements.map((engagement) => (
          <div key={engagement.id} className="orv-stack">
            <EngagementCard
              client={client}
              engagement={engagement}
              assessment={assessmentOf(data, engagement.id)}
              editing={editing === engagement.id}
              onEdit={(open) => setEditing(open ? engagement.id : null)}
              reload={reload}
            >
              <TeamCard
                client={client}
                engagement={engagement}
                team={teamOf(data, engagement.id)}
                staff={data.staff}
                blankShown={blank === engagement.id}
                onToggleBlank={() => toggleBlank(engagement.id)}
                reload={reload}
              />
            </EngagementCard>
            {blank === engagement.id && (
              <BlankStatementForm
                title={engagement.title}
                entity={engagement.entity}
                organizationName={data.organizationName}
              />
            )}
          </div>
        ))
      )}
    </div>,
  );
}
