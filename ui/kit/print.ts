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
  const printed = documentTitle(title, period);
  document.title = printed;
  // WebKit passes a new title on to the window later, not at once (a print
  // started in the same task still finds the old one): print after the next
  // frame. A page that shows the document names it from the start
  // (usePrintedTitle), so there the title is long known.
  window.requestAnimationFrame(() =>
    setTimeout(() => {
      try {
        window.print();
      } finally {
        if (shown !== printed) document.title = shown;
      }
    }, 0),
  );
}
