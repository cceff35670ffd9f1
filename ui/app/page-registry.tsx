// Which component shows each page. It lives at the composition root so the
// shell never imports the pages: pages use the shell, not the other way round.
// Home, the first page drawn, is part of the start-up script; every other page
// is its own chunk, read and compiled the first time it is opened, so that
// start-up does not pay for thirteen pages nobody has asked for yet.
import { lazy, Suspense, type ComponentType } from 'react';
import { LoadingNotice } from '../kit/notices';
import { HomePage } from '../pages/home/home-page';
import { pagePropsFor, type PagePropsById, type ShellValues } from '../shell/page-props';
import type { PageId } from '../shell/pages';

/** A page's component from its own chunk. */
function separately<Props>(load: () => Promise<ComponentType<Props>>): ComponentType<Props> {
  return lazy(async () => ({ default: await load() }));
}

const pageComponents: { [P in PageId]: ComponentType<PagePropsById[P]> } = {
  home: HomePage,
  engagements: separately(() => import('../pages/engagements/engagements-page').then((m) => m.EngagementsPage)),
  independence: separately(() => import('../pages/independence/independence-page').then((m) => m.IndependencePage)),
  findings: separately(() => import('../pages/findings/findings-page').then((m) => m.FindingsPage)),
  quality: separately(() => import('../pages/quality/quality-page').then((m) => m.QualityPage)),
  policies: separately(() => import('../pages/policies/policies-page').then((m) => m.PoliciesPage)),
  plan: separately(() => import('../pages/plan/plan-page').then((m) => m.PlanPage)),
  committee: separately(() => import('../pages/committee/committee-page').then((m) => m.CommitteePage)),
  staff: separately(() => import('../pages/staff/staff-page').then((m) => m.StaffPage)),
  monitoring: separately(() => import('../pages/monitoring/monitoring-page').then((m) => m.MonitoringPage)),
  evaluation: separately(() => import('../pages/evaluation/evaluation-page').then((m) => m.EvaluationPage)),
  packet: separately(() => import('../pages/packet/packet-page').then((m) => m.PacketPage)),
  guide: separately(() => import('../pages/guide/guide-page').then((m) => m.GuidePage)),
  settings: separately(() => import('../pages/settings/settings-page').then((m) => m.SettingsPage)),
};

/** The page's component with exactly its share of the shell's values. */
export function renderPage<P extends PageId>(page: P, values: ShellValues) {
  const Page = pageComponents[page] as ComponentType<PagePropsById[P]>;
  const props = pagePropsFor[page](values);
  return (
    <Suspense fallback={<LoadingNotice />}>
      <Page {...props} />
    </Suspense>
  );
}
