'use strict';
// Inside the real interface: stores a finding with a certificate attached
// through the page's own host channel, opens "Peer Review Packet" and presses
// "Export packet with attachments". The window prints the packet into the
// export folder itself; once the page says so, the page is printed too, which
// ends the run (the runner then checks the folder).
(function () {
  const CERTIFICATE = 'Certificate of completion: Ethics for government auditors, 4 CPE hours.\n';

  async function seed(host) {
    const now = new Date().toISOString();
    const year = new Date().getFullYear();
    await host.invoke('plugin:sql|load', { db: DB });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO engagement (id, tenant_id, title, category, status, year) VALUES ($1, $2, $3, $4, $5, $6)',
      values: ['eng_window_export', 'tnt_local', 'Window Export Engagement', 'FinancialAudit', 'Active', year],
    });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, framework, ' +
        "created_at, updated_at) VALUES ('fnd_window_export', 'tnt_local', 'eng_window_export', 'F-001', " +
        "'Window export finding', 'Medium', 'Open', $1, 'GAGAS', $2, $2)",
      values: [`${year}-02-01T00:00:00.000Z`, now],
    });
    const { upload } = await host.invoke('plugin:attachments|begin', {
      db: DB,
      recordTable: 'finding',
      recordId: 'fnd_window_export',
      fileName: 'ethics-certificate.txt',
      mediaType: 'text/plain',
      size: CERTIFICATE.length,
    });
    await host.invoke('plugin:attachments|write', { upload, offset: 0, data: btoa(CERTIFICATE) });
    await host.invoke('plugin:attachments|finish', { upload });
  }

  waitFor(
    () => window.__TESSARY_HOST__ && document.querySelector('nav.orv-nav'),
    (navigation) => {
      seed(window.__TESSARY_HOST__).then(
        () => {
          button(navigation, 'Peer Review Packet').click();
          waitFor(
            () => {
              const exporter = button(document, 'Export packet with attachments');
              return document.querySelector('#packet .packet-sha256') && document.querySelector('#packet .packet-digest') &&
                exporter && !exporter.disabled && exporter;
            },
            (exporter) => {
              exporter.click();
              waitFor(
                () => {
                  const status = document.querySelector('.packet-export-status');
                  const failed = document.querySelector('.packet-export-error');
                  if (failed) console.error('export failed: ' + failed.textContent);
                  return status && status.textContent.startsWith('Exported to ') && status;
                },
                () => window.print(),
              );
            },
          );
        },
        (failure) => console.error('seeding failed: ' + failure),
      );
    },
  );
})();
