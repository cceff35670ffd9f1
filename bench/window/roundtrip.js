'use strict';
// Inside the real window: a 1-row select from page to host and back, timed by
// the page in batches (a browser's clock is coarse for one call), then handed
// out as a download, which the window saves to ~/Downloads without asking.
(async function () {
  const DB = 'sqlite:tarnwick.db';
  const BATCHES = 50;
  const PER_BATCH = 100;
  let host;
  while (!(host = window.__TESSARY_HOST__)) await new Promise((resolve) => setTimeout(resolve, 50));
  await host.invoke('plugin:sql|load', { db: DB });
  const args = { db: DB, query: 'SELECT 1 AS one', values: [] };
  for (let i = 0; i < 500; i += 1) await host.invoke('plugin:sql|select', args);
  const perCall = [];
  for (let batch = 0; batch < BATCHES; batch += 1) {
    const started = performance.now();
    for (let i = 0; i < PER_BATCH; i += 1) await host.invoke('plugin:sql|select', args);
    perCall.push((performance.now() - started) / PER_BATCH);
  }
  perCall.sort((a, b) => a - b);
  const median = perCall[Math.floor(BATCHES / 2)];
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([`${median.toFixed(4)}\n`], { type: 'text/plain' }));
  link.download = 'roundtrip.txt';
  document.body.appendChild(link);
  link.click();
})();
