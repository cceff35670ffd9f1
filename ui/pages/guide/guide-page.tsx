// The User Guide: the yearly cycle through the pages, then what each page is for.
import { useHostPlatform } from '../../kit/host-platform';
import { PageFrame } from '../../kit/page-frame';
import type { GuidePageProps } from '../../shell/page-props';
import { pageLabel, pageTitle } from '../../shell/pages';
import { GUIDE_CLOSING, GUIDE_INTRO, guideCycle, guideSections } from './guide-content';
import './guide-page.css';

export const GUIDE_PAGE_WIDTH = 760;

export function GuidePage(_props: GuidePageProps) {
  const platform = useHostPlatform();
  return (
    <PageFrame maxWidth={GUIDE_PAGE_WIDTH} heading={pageTitle('guide')} intro={GUIDE_INTRO} className="guide-page">
      <section className="guide-card" aria-label="The cycle">
        <div className="guide-caption">The cycle</div>
        <ol className="guide-cycle">
          {guideCycle(pageLabel).map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ol>
      </section>
      {guideSections(pageLabel, platform).map((section) => (
        <section key={section.title} className="guide-card" aria-label={section.title}>
          <h2 className="guide-title">{section.title}</h2>
          <p className="guide-body">{section.body}</p>
        </section>
      ))}
      <p className="guide-closing">{GUIDE_CLOSING}</p>
    </PageFrame>
  );
}
