'use strict';
// Inside the real interface: stores one engagement and one finding through the
// page's own host channel, opens "Findings" and presses the finding's "Attach
// file" (clicked by the runner, as a file chooser needs a real click), whose
// chooser the test build answers with a file given on its command line. Once the file is listed under the finding, it opens "Peer Review
// Packet" and prints it: the packet's evidence section must name the file with
// the digest of the bytes the window read from disk.
(function () {
  const FINDING = 'Window attach finding';

  function seed(host) {
    return seedFinding(host, {
      engagementId: 'eng_window_attach',
      engagementTitle: 'Window Attach Engagement',
      findingId: 'fnd_window_attach',
      title: FINDING,
      condition: 'Certificates kept in a shared folder.',
    });
  }

  afterSeeding(seed, (navigation) => {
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
            whenPacketReady('.packet-sha256', 'Print / Save as PDF', (print) => print.click());
          },
        );
      },
    );
  });
})();
