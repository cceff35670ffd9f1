'use strict';
// Inside the real interface: stores one engagement and one finding through the
// page's own host channel, opens "Findings" and presses the finding's "Attach
// file" (clicked by the runner, as a file chooser needs a real click), whose
// chooser the test build answers with a file given on its command line. Once the file is listed under the finding, it opens "Peer Review
// Packet" and prints it: the packet's evidence section must name the file with
// the digest of the bytes the window read from disk.
(function () {
  const FINDING = 'Window attach finding';

  async function seed(host) {
    const now = new Date().toISOString();
    const year = new Date().getFullYear();
    await host.invoke('plugin:sql|load', { db: DB });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO engagement (id, tenant_id, title, category, status, year) VALUES ($1, $2, $3, $4, $5, $6)',
      values: ['eng_window_attach', 'tnt_local', 'Window Attach Engagement', 'FinancialAudit', 'Active', year],
    });
    await host.invoke('plugin:sql|execute', {
      db: DB,
      query:
        'INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, framework, ' +
        "condition, created_at, updated_at) VALUES ('fnd_window_attach', 'tnt_local', 'eng_window_attach', 'F-001', $1, " +
        "'Medium', 'Open', $2, 'GAGAS', 'Certificates kept in a shared folder.', $3, $3)",
      values: [FINDING, `${year}-02-01T00:00:00.000Z`, now],
    });
  }

  waitFor(
    () => window.__TESSARY_HOST__ && document.querySelector('nav.orv-nav'),
    (navigation) => {
      seed(window.__TESSARY_HOST__).then(
        () => {
          button(navigation, 'Findings').click();
          waitFor(
            () => labelled('Attach file to F-001'),
            (attach) => {
              // A file chooser opens only for a click the user made: the
              // runner clicks where the title says, through the X server.
              attach.scrollIntoView({ block: 'center' });
              const box = attach.getBoundingClientRect();
              document.title = 'click at ' + Math.round(box.left + box.width / 2) + ' ' + Math.round(box.top + box.height / 2);
              waitFor(
                () => labelled('Open cpe-certificate.pdf'),
                () => {
                  button(navigation, 'Peer Review Packet').click();
                  waitFor(
                    () => {
                      const print = button(document, 'Print / Save as PDF');
                      return document.querySelector('#packet .packet-sha256') && document.querySelector('#packet .packet-digest') &&
                        print && !print.disabled && print;
                    },
                    (print) => print.click(),
                  );
                },
              );
            },
          );
        },
        (failure) => console.error('seeding failed: ' + failure),
      );
    },
  );
})();
