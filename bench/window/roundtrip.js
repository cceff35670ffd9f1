'use strict';
// Inside the real window: a 1-row select from page to host and back, timed by
// the page in batches (a browser's clock is coarse for one call), once the
// home page is drawn so that its own start-up does not share the thread. For
// where the time goes, the same through the host's message handler without
// invoke()'s wrapping, and a command that does not touch the database. The
// figures are handed out as a download, which the window saves to ~/Downloads.
(async function () {
  const DB = 'sqlite:tarnwick.db';
  const BATCHES = 50;
  const PER_BATCH = 100;
  let host;
  while (!(host = window.__TESSARY_HOST__)) await new Promise((resolve) => setTimeout(resolve, 50));
  while (document.querySelector('.home-tiles') === null) await new Promise((resolve) => setTimeout(resolve, 50));
  await new Promise((resolve) => setTimeout(resolve, 500));
  await host.invoke('plugin:sql|load', { db: DB });
  const args = { db: DB, query: 'SELECT 1 AS one', values: [] };
  const handler = window.webkit.messageHandlers.tessary;
  const posted = (cmd, args) => {
    const text = JSON.stringify({ cmd, args });
    return () => handler.postMessage(text);
  };
  const calls = [
    ['invoke, 1-row select', () => host.invoke('plugin:sql|select', args)],
    ['message handler alone, 1-row select', posted('plugin:sql|select', args)],
    ['invoke, app version (no database)', () => host.invoke('plugin:app|version', {})],
    ['message handler alone, app version', posted('plugin:app|version', {})],
  ];
  const lines = [];
  for (const [name, call] of calls) {
    for (let i = 0; i < 500; i += 1) await call();
    const perCall = [];
    for (let batch = 0; batch < BATCHES; batch += 1) {
      const started = performance.now();
      for (let i = 0; i < PER_BATCH; i += 1) await call();
      perCall.push((performance.now() - started) / PER_BATCH);
    }
    perCall.sort((a, b) => a - b);
    lines.push(`${perCall[Math.floor(BATCHES / 2)].toFixed(4)} ${name}`);
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([`${lines.join('\n')}\n`], { type: 'text/plain' }));
  link.download = 'roundtrip.txt';
  document.body.appendChild(link);
  link.click();
})();
