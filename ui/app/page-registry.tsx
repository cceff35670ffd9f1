// Which component shows each page. It lives at the composition root so the
// shell never imports the pages: pages use the shell, not the other way round.
// Entries start as a heading with the page's title and are replaced by the
// real pages as they land.
import type { ComponentType } from 'react';
import { CommitteePage } from '../pages/committee/committee-page';
import { EngagementsPage } from '../pages/engagements/engagements-page';
import { FindingsPage } from '../pages/findings/findings-page';
import { IndependencePage } from '../pages/independence/independence-page';
import { PlanPage } from '../pages/plan/plan-page';
import { StaffPage } from '../pages/staff/staff-page';
import { pagePropsFor, type PagePropsById, type ShellValues } from '../shell/page-props';
import { pageTitle, type PageId } from '../shell/pages';

function placeholder<P extends PageId>(id: P): ComponentType<PagePropsById[P]> {
  function PlaceholderPage() {
    return (
      <div className="orv-page">
        <h1 className="orv-page-heading">{pageTitle(id)}</h1>
      </div>
    );
  }
  PlaceholderPage.displayName = `PlaceholderPage(${id})`;
  return PlaceholderPage;
}

const pageComponents: { [P in PageId]: ComponentType<PagePropsById[P]> } = {
  home: placeholder('home'),
  engagements: EngagementsPage,
  independence: IndependencePage,
  findings: FindingsPage,
  quality: placeholder('quality'),
  policies: placeholder('policies'),
  plan: PlanPage,
  committee: CommitteePage,
  staff: StaffPage,
  monitoring: placeholder('monitoring'),
  evaluation: placeholder('evaluation'),
  packet: placeholder('packet'),
  guide: placeholder('guide'),
  settings: placeholder('settings'),
};

/** The page's component with exactly its share of the shell's values. */
export function renderPage<P extends PageId>(page: P, values: ShellValues) {
  const Page = pageComponents[page] as ComponentType<PagePropsById[P]>;
  const props = pagePropsFor[page](values);
  return <Page {...props} />;
}
