'use strict';
// Inside the real interface: stores one engagement through the page's own host
// channel, opens "Independence & Objectivity", shows the engagement's blank
// statement and presses its print button. The engagements page is where
// engagements are normally added; this test does not depend on it.
(function () {
  const TITLE = 'Window Print Engagement';

  async function seed(host) {
    await host.invoke('plugin:sql|load', { db: DB });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'INSERT INTO engagement (id, tenant_id, title, entity, category, status, year) VALUES ($1, $2, $3, $4, $5, $6, $7)',
      values: ['eng_window_print', 'tnt_local', TITLE, 'Parks Department', 'PerformanceAudit', 'Active', new Date().getFullYear()],
    });
  }

  afterSeeding(seed, (navigation) => {
    button(navigation, 'Independence & Objectivity').click();
    waitFor(
      () => button(document, 'Print a blank statement'),
      (show) => {
        show.click();
        waitFor(
          () => document.querySelector('.orv-print-target'),
          (form) => button(form, 'Print / Save as PDF').click(),
        );
      },
    );
  });
})();
