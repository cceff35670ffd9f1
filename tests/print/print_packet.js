'use strict';
// Inside the real interface: stores sixty auditors, each with a CPE entry,
// and one engagement through the page's own host channel, opens "Peer Review
// Packet" and presses "Print / Save as PDF". The packet must run over several
// sheets; the Playwright tests cover the sections themselves.
(function () {
  // A script run before this one may set another count (packet_headings.js).
  const AUDITORS = typeof window.packetAuditors === 'number' ? window.packetAuditors : 60;
  // packet_basis.js: every auditor starts GAGAS work in the window, so each row has a basis line under it.
  const WITH_BASIS = window.packetBasis === true;

  async function seed(host) {
    const now = new Date().toISOString();
    const year = new Date().getFullYear();
    await host.invoke('plugin:sql|load', { db: DB });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ' + AUDITORS + ') ' +
        'INSERT INTO staff (id, tenant_id, email, display_name, roles_json, created_at, updated_at) ' +
        "SELECT 'stf_window_' || i, 'tnt_local', 'auditor' || i || '@example.org', " +
        "printf('Window Print Auditor %02d', i), '[\"Staff\"]', $1, $1 FROM n",
      values: [now],
    });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, created_at, updated_at) ' +
        "SELECT 'cpe_' || id, 'tnt_local', id, $1, 'Ethics', 90, 'Government', $2, $2 FROM staff",
      values: [`${year}-02-01T00:00:00.000Z`, now],
    });
    if (WITH_BASIS) {
      await host.invoke('plugin:sql|execute', {
        db: DB,
        query: 'UPDATE staff SET gagas_from = $1',
        values: [`${year - 1}-07-01T00:00:00.000Z`],
      });
    }
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO engagement (id, tenant_id, title, category, status, year) VALUES ($1, $2, $3, $4, $5, $6)',
      values: ['eng_window_print', 'tnt_local', 'Window Print Engagement', 'FinancialAudit', 'Active', year],
    });
  }

  afterSeeding(seed, (navigation) => {
    button(navigation, 'Peer Review Packet').click();
    whenPacketReady('.packet-footer', 'Print / Save as PDF', (print) => print.click());
  });
})();
