// The Monitoring page: external peer reviews with the triennial clock, and
// internal QC inspections of completed engagements. Both span all years.
import { useState, type ReactNode } from 'react';
import { parseDayText, todayDate } from '../../client/conventions/dates';
import type { InspectionStatus } from '../../client/conventions/value-sets';
import type { DataClient } from '../../client/data-client';
import type { Engagement } from '../../client/records/engagements';
import type { PeerReview, QcInspection } from '../../client/records/monitoring';
import { peerReviewDueStatus } from '../../client/rules/peer-review-due';
import { useRecordAttachments } from '../../kit/attachments';
import { PrimaryButton } from '../../kit/buttons';
import { ErrorLine, LoadingNotice, messageOf, ReadFailureNotice } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import { Pill } from '../../kit/pill';
import { shortDateText } from '../../kit/shown-date';
import type { ClientPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { InspectionForm } from './inspection-form';
import { InspectionCard, PeerReviewCard } from './monitoring-cards';
import {
  daysText,
  dueLabels,
  dueTones,
  optional,
  reviewAreasOf,
  type InspectionFormValues,
  type PeerReviewFormValues,
} from './monitoring-rules';
import { PeerReviewForm } from './peer-review-form';
import './monitoring-page.css';

export const MONITORING_PAGE_WIDTH = 900;
export const MONITORING_READ_FAILURE =
  "Couldn't read the monitoring records \u2014 your data is intact. Close and reopen the app; if this persists, check that no backup or antivirus tool is holding the database file.";

interface MonitoringData {
  reviews: PeerReview[];
  inspections: QcInspection[];
  engagements: Engagement[];
}

async function loadMonitoring(client: DataClient): Promise<MonitoringData> {
  const [reviews, inspections, engagements] = await Promise.all([
    client.listPeerReviews(),
    client.listInspections(),
    client.listEngagements(),
  ]);
  return { reviews, inspections, engagements };
}

type Filter = 'All' | InspectionStatus;
const filters: readonly Filter[] = ['All', 'Open', 'Closed'];

const intro = (
  <>
    The 2024 Yellow Book&apos;s <strong>Monitoring &amp; Remediation</strong> component: inspect completed engagements internally,
    and record the external peer review GAGAS requires at least every three years. Both feed the annual evaluation and the
    peer-review packet.{' '}
    <em>These records span all years {'\u2014'} the audit-year selector in the header doesn&apos;t filter them.</em>
  </>
);

const MONITORING_FILES = ['peer_review', 'qc_inspection'] as const;

export function MonitoringPage({ client }: ClientPageProps) {
  const { data, readFailed, reload } = usePageData(() => loadMonitoring(client), {
    empty: () => ({ reviews: [], inspections: [], engagements: [] }),
  });
  const files = useRecordAttachments(MONITORING_FILES);
  const [actionError, setActionError] = useState<string | null>(null);
  const [addingReview, setAddingReview] = useState(false);
  const [editingReview, setEditingReview] = useState<string | null>(null);
  const [addingInspection, setAddingInspection] = useState(false);
  const [editingInspection, setEditingInspection] = useState<string | null>(null);
  const [filter, setFilter] = useState<Filter>('All');

  /** Clears the action error, runs the action and reloads; a failure goes on the page's error line. */
  const act = async (prefix: 'Delete failed' | 'Update failed', action: () => Promise<unknown>) => {
    setActionError(null);
    try {
      await action();
    } catch (failure) {
      setActionError(`${prefix}: ${messageOf(failure)}`);
      return;
    }
    await reload();
  };

  const saveReview = async (review: PeerReview | null, values: PeerReviewFormValues) => {
    const fields = {
      reviewingOrg: values.reviewingOrg.trim(),
      reviewDate: parseDayText(values.reviewDate)!,
      rating: values.rating,
    };
    const scope = optional(values.scope);
    const notes = optional(values.notes);
    const reportUrl = optional(values.reportUrl);
    if (review) {
      await client.updatePeerReview(review.id, { ...fields, scope, notes, reportUrl });
      setEditingReview(null);
    } else {
      await client.createPeerReview({ ...fields, ...(scope ? { scope } : {}), ...(notes ? { notes } : {}), ...(reportUrl ? { reportUrl } : {}) });
      setAddingReview(false);
    }
    await reload();
  };

  const saveInspection = async (inspection: QcInspection | null, values: InspectionFormValues) => {
    const fields = {
      inspectionDate: parseDayText(values.inspectionDate)!,
      inspectorName: values.inspectorName.trim(),
      reviewAreas: reviewAreasOf(values),
    };
    const scope = optional(values.scope);
    const findings = optional(values.findings);
    const correctiveActions = optional(values.correctiveActions);
    if (inspection) {
      await client.updateInspection(inspection.id, { ...fields, scope, findings, correctiveActions });
      setEditingInspection(null);
    } else {
      await client.createInspection({
        auditId: values.auditId,
        ...fields,
        ...(scope ? { scope } : {}),
        ...(findings ? { findings } : {}),
        ...(correctiveActions ? { correctiveActions } : {}),
      });
      setAddingInspection(false);
    }
    await reload();
  };

  const frame = (content: ReactNode) => (
    <PageFrame maxWidth={MONITORING_PAGE_WIDTH} heading={qualityManagementHeading(pageTitle('monitoring'))} intro={intro} className="monitoring-page">
      {content}
    </PageFrame>
  );
  if (data === null) return frame(<LoadingNotice />);

  const due = peerReviewDueStatus(data.reviews, todayDate());
  const engagementsById = new Map(data.engagements.map((engagement) => [engagement.id, engagement]));
  const shownInspections = data.inspections.filter((inspection) => filter === 'All' || inspection.status === filter);
  const noEngagements = data.engagements.length === 0;

  return frame(
    <>
      {readFailed && <ReadFailureNotice text={MONITORING_READ_FAILURE} />}
      <ErrorLine message={actionError} />
      <ErrorLine message={files.readFailure} />
      <section className="monitoring-section" aria-label="External peer review">
        <div className="monitoring-section-head">
          <h2 className="monitoring-section-title">External peer review</h2>
          {!addingReview && <PrimaryButton onClick={() => setAddingReview(true)}>+ Record a peer review</PrimaryButton>}
        </div>
        <p className="monitoring-sub">
          Triennial Yellow Book peer review (GAGAS 5.59{'\u2013'}5.91). The latest review date drives the next-due clock below.
        </p>
        <div className="orv-card monitoring-due">
          <Pill tone={dueTones[due.status]}>{dueLabels[due.status]}</Pill>
          <span>
            {due.status === 'none' || !due.nextDue || due.daysUntilDue === null
              ? 'No peer review recorded yet \u2014 record the most recent one so the triennial clock can start.'
              : `Next external peer review due ${shortDateText(due.nextDue)} (${daysText(due.daysUntilDue)}).`}
          </span>
        </div>
        <div className="orv-stack">
          {addingReview && <PeerReviewForm review={null} onCancel={() => setAddingReview(false)} onSave={(values) => saveReview(null, values)} />}
          {data.reviews.length === 0 && !addingReview ? (
            <p className="orv-empty">No peer reviews on file yet.</p>
          ) : (
            data.reviews.map((review) =>
              review.id === editingReview ? (
                <PeerReviewForm
                  key={review.id}
                  review={review}
                  onCancel={() => setEditingReview(null)}
                  onSave={(values) => saveReview(review, values)}
                />
              ) : (
                <PeerReviewCard
                  key={review.id}
                  review={review}
                  onEdit={() => setEditingReview(review.id)}
                  onDelete={() => void act('Delete failed', () => client.deletePeerReview(review.id))}
                  files={files.files('peer_review', review.id)}
                />
              ),
            )
          )}
        </div>
      </section>

      <section className="monitoring-section" aria-label="Internal QC inspections">
        <div className="monitoring-section-head">
          <h2 className="monitoring-section-title">Internal QC inspections</h2>
          {!addingInspection && (
            <PrimaryButton
              disabled={noEngagements}
              title={noEngagements ? 'Add an engagement first \u2014 an inspection reviews a completed engagement.' : undefined}
              onClick={() => setAddingInspection(true)}
            >
              + Record an inspection
            </PrimaryButton>
          )}
        </div>
        <p className="monitoring-sub">
          Post-completion inspection of a sample of engagements (GAGAS 5.50{'\u2013'}5.58). A record stays Open until its corrective
          actions are complete.
        </p>
        <div className="monitoring-filters" role="group" aria-label="Show inspections">
          {filters.map((choice) => (
            <button
              key={choice}
              type="button"
              className={choice === filter ? 'monitoring-chip monitoring-chip-chosen' : 'monitoring-chip'}
              aria-pressed={choice === filter}
              onClick={() => setFilter(choice)}
            >
              {choice}
            </button>
          ))}
        </div>
        <div className="orv-stack">
          {addingInspection && (
            <InspectionForm
              inspection={null}
              engagements={data.engagements}
              onCancel={() => setAddingInspection(false)}
              onSave={(values) => saveInspection(null, values)}
            />
          )}
          {shownInspections.length === 0 && !addingInspection ? (
            <p className="orv-empty">
              {noEngagements
                ? 'Add an engagement first \u2014 inspections review completed engagements.'
                : 'No inspections recorded for this filter.'}
            </p>
          ) : (
            shownInspections.map((inspection) =>
              inspection.id === editingInspection ? (
                <InspectionForm
                  key={inspection.id}
                  inspection={inspection}
                  engagements={data.engagements}
                  onCancel={() => setEditingInspection(null)}
                  onSave={(values) => saveInspection(inspection, values)}
                />
              ) : (
                <InspectionCard
                  key={inspection.id}
                  inspection={inspection}
                  engagement={engagementsById.get(inspection.auditId)}
                  onToggleStatus={() =>
                    void act('Update failed', () =>
                      client.updateInspection(inspection.id, { status: inspection.status === 'Open' ? 'Closed' : 'Open' }),
                    )
                  }
                  onEdit={() => setEditingInspection(inspection.id)}
                  onDelete={() => void act('Delete failed', () => client.deleteInspection(inspection.id))}
                  files={files.files('qc_inspection', inspection.id)}
                />
              ),
            )
          )}
        </div>
      </section>
    </>,
  );
}
