'use strict';
// Inside the real interface: stores a finding with a certificate attached
// through the page's own host channel, opens "Peer Review Packet" and presses
// "Export packet with attachments". The window prints the packet into the
// export folder itself; once the page says so, the page is printed too, which
// ends the run (the runner then checks the folder).
(function () {
  const CERTIFICATE = 'Certificate of completion: Ethics for government auditors, 4 CPE hours.\n';

  async function seed(host) {
    await seedFinding(host, {
      engagementId: 'eng_window_export',
      engagementTitle: 'Window Export Engagement',
      findingId: 'fnd_window_export',
      title: 'Window export finding',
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

  afterSeeding(seed, (navigation) => {
    button(navigation, 'Peer Review Packet').click();
    whenPacketReady(
      '.packet-sha256',
      'Export packet with attachments',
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
  });
})();
