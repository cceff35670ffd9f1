// The Written Policies page: the organisation's quality-management policies
// under their SQM components, each with the date of its last annual review.
import { useRef, useState } from 'react';
import { todayText } from '../../client/conventions/dates';
import type { QmPolicy } from '../../client/records/quality';
import { DashedButton, PrimaryButton, TextLinkButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ErrorLine, LoadingNotice, messageOf, ReadFailureNotice } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import { PrintButton } from '../../kit/print-button';
import { ComponentGroup, groupByComponent } from '../../kit/sqm-groups';
import type { ClientPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { PolicyCard } from './policy-card';
import { NewPolicyForm, type NewPolicyValues } from './policy-forms';
import { missingPolicyCount, unreviewedBanner } from './policy-rules';
import './policies-page.css';

export const POLICIES_PAGE_WIDTH = 820;

export const POLICIES_READ_FAILURE =
  'Couldn\u2019t read the policies \u2014 your records are intact. Close and reopen the app; ' +
  'if this persists, check that no backup or antivirus tool is holding the database file.';


function Intro() {
  return (
    <>
      The written policies behind your SQM register {'\u2014'} the first thing a peer reviewer asks for. The starter policies are
      drawn from the Yellow Book (GAGAS 2024); shops on another framework can adopt them and modify the language to their
      purpose. Each policy is fully editable; <strong>Mark reviewed</strong> stamps the annual-review date reviewers look for.
      Policies print in the Peer Review Packet.
    </>
  );
}

export function PoliciesPage({ client }: ClientPageProps) {
  const { data, readFailed, recordsRead, reload } = usePageData(() => client.listQmPolicies(), { empty: (): QmPolicy[] => [] });
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [busy, setBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  // Two clicks in one frame both see the old state; the ref sees the first.
  const running = useRef(false);

  // Pack loading, review stamps and deletes take turns: a second click while
  // one runs does nothing.
  const runBusy = async (prefix: string, action: () => Promise<unknown>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setActionError(null);
    try {
      await action();
      await reload();
    } catch (failure) {
      setActionError(`${prefix}: ${messageOf(failure)}`);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const seed = () => void runBusy('Couldn\u2019t load the policy pack', () => client.seedQmPolicyPack());

  const create = async (values: NewPolicyValues) => {
    await client.createQmPolicy(values);
    setAdding(false);
    await reload();
  };

  const update = async (policy: QmPolicy, values: { title: string; body: string }) => {
    await client.updateQmPolicy(policy.id, values);
    setEditingId((current) => (current === policy.id ? null : current));
    await reload();
  };

  const policies = data ?? [];
  const missing = missingPolicyCount(policies);
  const banner = unreviewedBanner(policies);
  const now = new Date();

  const headerActions = (
    <span className="policies-header-buttons orv-screen-only">
      {policies.length > 0 && missing >= 1 ? (
        <DashedButton disabled={busy} onClick={seed}>
          {busy ? 'Adding\u2026' : `Add missing starter policies (${missing})`}
        </DashedButton>
      ) : null}
      {policies.length > 0 && !adding ? <DashedButton onClick={() => setAdding(true)}>+ Add policy</DashedButton> : null}
      {/* Policies that could not be read must not go on paper as if there were none. */}
      <PrintButton
        disabled={!recordsRead}
        // Policies cover no period: the day they were printed names the copy.
        document={{ title: pageTitle('policies'), period: todayText() }}
      />
    </span>
  );

  if (data === null) {
    return (
      <PageFrame maxWidth={POLICIES_PAGE_WIDTH} heading={qualityManagementHeading(pageTitle('policies'))} className="policies-page">
        <LoadingNotice />
      </PageFrame>
    );
  }

  return (
    <PageFrame
      maxWidth={POLICIES_PAGE_WIDTH}
      heading={qualityManagementHeading(pageTitle('policies'))}
      actions={headerActions}
      intro={<Intro />}
      // Printed from this page, the paper gets the policies, not the window around them.
      className="policies-page orv-print-target"
    >
      {readFailed && <ReadFailureNotice text={POLICIES_READ_FAILURE} />}
      <ErrorLine message={actionError} />
      <div className="orv-stack">
        {adding && <NewPolicyForm onCancel={() => setAdding(false)} onSave={create} />}
        {policies.length === 0 && !adding ? (
          <Card className="policies-empty" label="No written policies yet">
            <h2 className="policies-empty-heading">No written policies yet</h2>
            <p className="policies-empty-text">
              Load the starter pack {'\u2014'} eight complete, adoptable quality-management policies, one per SQM component, written
              for a Yellow Book shop standing up its quality system. Then tailor the text to how your shop actually works.
            </p>
            <PrimaryButton disabled={busy || !recordsRead} onClick={seed}>
              {busy ? 'Loading\u2026' : 'Load the policy starter pack (8 policies)'}
            </PrimaryButton>
            <div className="policies-empty-link">
              <TextLinkButton disabled={!recordsRead} onClick={() => setAdding(true)}>or write your own from scratch</TextLinkButton>
            </div>
          </Card>
        ) : null}
        {banner ? (
          <p className="policies-banner" role="note">
            {banner}
          </p>
        ) : null}
        {groupByComponent(policies).map(({ component, rows }) => (
          <ComponentGroup key={component.key} component={component}>
            {rows.map((policy) => (
              <PolicyCard
                key={policy.id}
                policy={policy}
                expanded={expandedId === policy.id}
                editing={editingId === policy.id}
                busy={busy}
                now={now}
                onTitle={() => {
                  if (editingId === policy.id) setEditingId(null);
                  setExpandedId((current) => (current === policy.id ? null : policy.id));
                }}
                onToggle={() => setExpandedId((current) => (current === policy.id ? null : policy.id))}
                onEdit={() => setEditingId(policy.id)}
                onCancelEdit={() => setEditingId(null)}
                onSave={(values) => update(policy, values)}
                onMarkReviewed={() => void runBusy('Couldn\u2019t mark the policy reviewed', () => client.markQmPolicyReviewed(policy.id))}
                onDelete={() => void runBusy('Couldn\u2019t delete the policy', () => client.deleteQmPolicy(policy.id))}
              />
            ))}
          </ComponentGroup>
        ))}
      </div>
    </PageFrame>
  );
}
