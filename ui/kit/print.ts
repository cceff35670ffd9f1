// Printing a document from its page. While the print dialog is open the page
// carries the document's title and period ("Peer Review Packet FY2024–FY2026"),
// which the window's "Print to File" and a browser's "Save as PDF" offer as
// the file's name.
export function documentTitle(title: string, period: string): string {
  const covered = period.trim();
  return covered === '' ? title : `${title} ${covered}`;
}

export function printDocument(title: string, period: string): void {
  const shown = document.title;
  document.title = documentTitle(title, period);
  // WebKit passes a new title on to the window later, not at once (a print
  // started in the same task still finds the old one): print after the next frame.
  window.requestAnimationFrame(() =>
    setTimeout(() => {
      try {
        window.print();
      } finally {
        document.title = shown;
      }
    }, 0),
  );
}
