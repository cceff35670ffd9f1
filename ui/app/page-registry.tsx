// Which component shows each page. It lives at the composition root so the
// shell never imports the pages: pages use the shell, not the other way round.
import type { ComponentType } from 'react';
import { CommitteePage } from '../pages/committee/committee-page';
import { EngagementsPage } from '../pages/engagements/engagements-page';
import { EvaluationPage } from '../pages/evaluation/evaluation-page';
import { FindingsPage } from '../pages/findings/findings-page';
import { GuidePage } from '../pages/guide/guide-page';
import { HomePage } from '../pages/home/home-page';
import { IndependencePage } from '../pages/independence/independence-page';
import { MonitoringPage } from '../pages/monitoring/monitoring-page';
import { PacketPage } from '../pages/packet/packet-page';
import { PlanPage } from '../pages/plan/plan-page';
import { PoliciesPage } from '../pages/policies/policies-page';
import { QualityPage } from '../pages/quality/quality-page';
import { SettingsPage } from '../pages/settings/settings-page';
import { StaffPage } from '../pages/staff/staff-page';
import { pagePropsFor, type PagePropsById, type ShellValues } from '../shell/page-props';
import type { PageId } from '../shell/pages';

const pageComponents: { [P in PageId]: ComponentType<PagePropsById[P]> } = {
  home: HomePage,
  engagements: EngagementsPage,
  independence: IndependencePage,
  findings: FindingsPage,
  quality: QualityPage,
  policies: PoliciesPage,
  plan: PlanPage,
  committee: CommitteePage,
  staff: StaffPage,
  monitoring: MonitoringPage,
  evaluation: EvaluationPage,
  packet: PacketPage,
  guide: GuidePage,
  settings: SettingsPage,
};

/** The page's component with exactly its share of the shell's values. */
export function renderPage<P extends PageId>(page: P, values: ShellValues) {
  const Page = pageComponents[page] as ComponentType<PagePropsById[P]>;
  const props = pagePropsFor[page](values);
  return <Page {...props} />;
}
