// The Annual Quality Plan: the header year's dated activities, marked done as
// they happen, and the paper copy of planned against performed.
import { useEffect, useRef, useState } from 'react';
import { todayText } from '../../client/conventions/dates';
import type { QualityPlanItem } from '../../client/records/quality';
import { planStarterPackProvenance } from '../../content/plan-starter-pack';
import { DashedButton, PrimaryButton, TextLinkButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ErrorLine, LoadingNotice, ReadFailureNotice, messageOf } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import { PrintButton } from '../../kit/print-button';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { ActivityForm } from './activity-form';
import { PlanItemCard, type CompletionDraft } from './plan-item-card';
import { PlanPrint } from './plan-print';
import {
  EMPTY_PLAN_TEXT,
  LOAD_PLAN_LABEL,
  PLAN_INTRO,
  PLAN_READ_FAILURE,
  actionPrefixes,
  checkCompletion,
  editActivityValues,
  emptyPlanTitle,
  newActivityValues,
  summaryLine,
  type ActivityFields,
} from './plan-rules';
import './plan-page.css';

export const PLAN_PAGE_WIDTH = 820;

export function planHeading(year: number): string {
  return `${qualityManagementHeading(pageTitle('plan'))} \u00b7 ${year}`;
}

export function PlanPage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, recordsRead, reload } = usePageData(() => client.listQualityPlanItems(auditYear), { empty: () => [] });
  const [busy, setBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [completingId, setCompletingId] = useState<string | null>(null);
  // Kept while the page stays open: several activities are often done on the same day.
  const [completion, setCompletion] = useState<CompletionDraft>(() => ({ dateText: todayText(), incomplete: false, note: '' }));

  // The first load is the page data's own; later years load again.
  const shownYear = useRef(auditYear);
  useEffect(() => {
    if (shownYear.current === auditYear) return;
    shownYear.current = auditYear;
    void reload();
  }, [auditYear, reload]);

  /** Loading the plan, completion, reopening and removal: one at a time, reloading only on success. */
  const runBusy = async (prefix: string, action: () => Promise<unknown>, onDone?: () => void) => {
    setBusy(true);
    setActionError(null);
    try {
      await action();
      onDone?.();
      await reload();
    } catch (failure) {
      setActionError(`${prefix}: ${messageOf(failure)}`);
    } finally {
      setBusy(false);
    }
  };

  const create = async (fields: ActivityFields) => {
    await client.createQualityPlanItem({ year: auditYear, ...fields });
    setAdding(false);
    await reload();
  };

  const update = async (item: QualityPlanItem, fields: ActivityFields) => {
    await client.updateQualityPlanItem(item.id, fields);
    setEditingId((current) => (current === item.id ? null : current));
    await reload();
  };

  const openCompletion = (item: QualityPlanItem) => {
    setCompletingId(item.id);
    // A note kept from an earlier completion starts the form, so saving again does not wipe it.
    if (item.note) setCompletion((draft) => ({ ...draft, note: item.note ?? '' }));
  };

  const saveCompletion = (item: QualityPlanItem) => {
    const checked = checkCompletion(completion.dateText, completion.incomplete, completion.note);
    if ('error' in checked) {
      setActionError(checked.error);
      return;
    }
    void runBusy(
      actionPrefixes.complete,
      () => client.updateQualityPlanItem(item.id, checked),
      () => {
        setCompletingId((current) => (current === item.id ? null : current));
        setCompletion((draft) => ({ ...draft, note: '' }));
      },
    );
  };

  const items = data ?? [];
  const summary = summaryLine(items);
  const heading = planHeading(auditYear);
  const showEmpty = data !== null && items.length === 0 && !adding;

  return (
    <PageFrame
      maxWidth={PLAN_PAGE_WIDTH}
      heading={heading}
      actions={
        <span className="plan-header-buttons orv-screen-only">
          {items.length > 0 && !adding ? <DashedButton onClick={() => setAdding(true)}>+ Add activity</DashedButton> : null}
          {/* A plan that could not be read must not go on paper as if it were empty. */}
          <PrintButton disabled={!recordsRead} document={{ title: pageTitle('plan'), period: `FY${auditYear}` }} />
        </span>
      }
      intro={PLAN_INTRO}
      className="plan-page"
    >
      {data === null ? (
        <LoadingNotice />
      ) : (
        <div className="orv-stack plan-screen">
          {readFailed && <ReadFailureNotice text={PLAN_READ_FAILURE} />}
          <ErrorLine message={actionError} className="plan-action-error" />
          {adding && (
            <ActivityForm
              caption={`Add a ${auditYear} plan activity`}
              initial={newActivityValues(auditYear)}
              onCancel={() => setAdding(false)}
              onSave={create}
            />
          )}
          {showEmpty && (
            <Card className="plan-empty" label={emptyPlanTitle(auditYear)}>
              <p className="plan-empty-title">{emptyPlanTitle(auditYear)}</p>
              <p className="plan-empty-text">{EMPTY_PLAN_TEXT}</p>
              <PrimaryButton
                disabled={busy || !recordsRead}
                onClick={() => void runBusy(actionPrefixes.seed, () => client.seedQualityPlanStarter(auditYear))}
              >
                {busy ? 'Loading\u2026' : LOAD_PLAN_LABEL}
              </PrimaryButton>
              <p className="plan-empty-own">
                <TextLinkButton disabled={!recordsRead} onClick={() => setAdding(true)}>
                  or add your own activity
                </TextLinkButton>
              </p>
            </Card>
          )}
          {items.length > 0 && (
            <>
              <p className={summary.late ? 'plan-summary plan-summary-late' : 'plan-summary'}>{summary.text}</p>
              {items.map((item) =>
                item.id === editingId ? (
                  <ActivityForm
                    key={item.id}
                    caption="Edit activity"
                    initial={editActivityValues(item)}
                    onCancel={() => setEditingId(null)}
                    onSave={(fields) => update(item, fields)}
                  />
                ) : (
                  <PlanItemCard
                    key={item.id}
                    item={item}
                    busy={busy}
                    completion={item.id === completingId ? completion : null}
                    onCompletionChange={setCompletion}
                    onMarkDone={() => openCompletion(item)}
                    onSaveCompletion={() => saveCompletion(item)}
                    onCancelCompletion={() => setCompletingId(null)}
                    onUndo={() =>
                      void runBusy(actionPrefixes.reopen, () => client.updateQualityPlanItem(item.id, { completedOn: null }))
                    }
                    onEdit={() => setEditingId(item.id)}
                    onRemove={() => void runBusy(actionPrefixes.remove, () => client.deleteQualityPlanItem(item.id))}
                  />
                ),
              )}
              <p className="plan-provenance">{planStarterPackProvenance}</p>
            </>
          )}
        </div>
      )}
      {data !== null && <PlanPrint heading={heading} year={auditYear} items={items} />}
    </PageFrame>
  );
}
