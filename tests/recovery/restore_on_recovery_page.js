'use strict';
// On the recovery page: restores the newest intact snapshot, waits for the
// page to say where the damaged file went, then prints the page.
(function drive(clicked) {
  const page = document.querySelector('.recovery-page');
  if (!page) return setTimeout(() => drive(false), 100);
  if (page.textContent.includes('Restored.')) return window.print();
  const restore = Array.from(page.querySelectorAll('button')).find((b) => b.textContent === 'Restore this snapshot');
  if (restore && !clicked) {
    restore.click();
    return setTimeout(() => drive(true), 100);
  }
  setTimeout(() => drive(clicked), 100);
})(false);
