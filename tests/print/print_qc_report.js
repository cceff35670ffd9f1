'use strict';
// Inside the real interface: stores one signed evaluation, with a deficiency
// and a frozen register, through the page's own host channel, opens "Annual
// Evaluation", selects it and presses "Print / Save as PDF". Signing through
// the page is covered by the Playwright tests; this one is about the window.
(function () {
  const ID = 'qev_window_print';
  // Not the record's own digest: the report must print that the record no longer matches.
  const DIGEST = '0123456789abcdef'.repeat(4);
  const SNAPSHOT = {
    objectives: [
      {
        id: 'qo_window_print',
        tenantId: 'tnt_local',
        component: 'Resources',
        code: 'RES-1',
        text: 'Window print frozen objective',
        sortOrder: 0,
      },
    ],
    risks: [{ id: 'qr_window_print', objectiveId: 'qo_window_print', description: 'Window print risk', likelihood: 'High', impact: 'High' }],
    responses: [{ id: 'qresp_window_print', riskId: 'qr_window_print', description: 'Window print response' }],
  };

  async function seed(host) {
    const now = new Date().toISOString();
    await host.invoke('plugin:sql|load', { db: DB });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'INSERT INTO quality_evaluation (id, tenant_id, period_label, status, conclusion, conclusion_basis, signed_by_name, ' +
        'signed_by_title, signed_at, register_snapshot_json, content_digest, created_at, updated_at) ' +
        'VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)',
      values: [
        ID,
        'tnt_local',
        'FY2026',
        'Signed',
        'AchievesExceptFor',
        'Window print basis',
        'Window Print Signer',
        'Chief Auditor',
        '2026-03-10T00:00:00.000Z',
        JSON.stringify(SNAPSHOT),
        DIGEST,
        now,
        now,
      ],
    });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'INSERT INTO quality_deficiency (id, tenant_id, evaluation_id, component, severity, description, created_at, updated_at) ' +
        'VALUES ($1, $2, $3, $4, $5, $6, $7, $8)',
      values: ['qdf_window_print', 'tnt_local', ID, 'EngagementPerformance', 'SevereDeficiency', 'Window print deficiency', now, now],
    });
  }

  afterSeeding(seed, (navigation) => {
    button(navigation, 'Annual Evaluation').click();
    waitFor(
      () => document.querySelector('ul[aria-label="Evaluations"] button'),
      (row) => {
        row.click();
        waitFor(
          () => document.querySelector('#qcreport') && button(document, 'Print / Save as PDF'),
          (print) => print.click(),
        );
      },
    );
  });
})();
