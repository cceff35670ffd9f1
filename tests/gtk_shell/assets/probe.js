'use strict';
// Exercises the host from inside the window and writes what it saw into the
// probe database, where the test reads it. Each step is awaited, so a step
// that never completes shows up as a missing key.
(async () => {
  const host = window.__TESSARY_HOST__;
  const db = 'sqlite:probe.db';
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const settle = (promise) =>
    Promise.resolve(promise).then((value) => 'ok:' + JSON.stringify(value), (error) => 'error:' + error);

  await host.invoke('plugin:sql|load', { db });
  await host.invoke('plugin:sql|execute', {
    db,
    query: 'CREATE TABLE IF NOT EXISTS probe (key TEXT PRIMARY KEY, value TEXT NOT NULL)',
    values: [],
  });
  const record = (key, value) =>
    host.invoke('plugin:sql|execute', {
      db,
      query: 'INSERT OR REPLACE INTO probe (key, value) VALUES ($1, $2)',
      values: [key, String(value)],
    });
  const waitFor = async (key) => {
    for (;;) {
      const rows = await host.invoke('plugin:sql|select', { db, query: 'SELECT value FROM probe WHERE key = $1', values: [key] });
      if (rows.length > 0) return rows[0].value;
      await pause(50);
    }
  };

  const run = Number(localStorage.getItem('shell-test-runs') || '0') + 1;
  localStorage.setItem('shell-test-runs', String(run));
  await record(`run${run}.stored-runs`, run - 1);

  if (run === 1) {
    await record('sample', document.getElementById('sample').textContent);
    await record('version', await settle(host.invoke('plugin:app|version')));
    await record('open_path', await settle(host.invoke('plugin:opener|open_path', { path: '/etc/hostname' })));
    await record('unknown', await settle(host.invoke('plugin:fs|read_text_file', { path: '/etc/hostname' })));
    const channel = window.webkit.messageHandlers.tessary;
    await record('not-json', await settle(channel.postMessage('{"cmd": ')));
    await record('not-text', await settle(channel.postMessage({ cmd: 'plugin:app|version' })));
    const deep = '{"cmd":"plugin:app|version","args":' + '['.repeat(85000) + ']'.repeat(85000) + '}';
    await record('deep', await settle(channel.postMessage(deep)));
    // A file the host cannot decompress fails its request; the window lives on.
    await record('damaged', await fetch('damaged.js').then((r) => 'ok:' + r.status, (e) => 'error:' + e));

    // CSV exports as an interface makes them, all with the same name: twice
    // from a blob, once as a data: address.
    const csv = 'id,name\n1,Ada\n';
    const blob = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
    const data = 'data:text/csv;charset=utf-8,' + encodeURIComponent(csv);
    // Each waits for the one before to be saved, as a user's clicks would.
    for (const [index, address] of [blob, blob, data].entries()) {
      const link = document.createElement('a');
      link.href = address;
      link.download = 'report.csv';
      document.body.append(link);
      link.click();
      link.remove();
      while (Number(await waitFor('downloads')) < index + 1) await pause(50);
    }

    document.getElementById('external').click();
    location.assign('https://example.org/nav');
    await pause(300);
    location.assign('file:///etc/hostname');
    await pause(300);
    await record('location', location.href);

    // The desktop's colour preference, as the test's settings portal reports it.
    const dark = window.matchMedia('(prefers-color-scheme: dark)');
    const until = (wanted) =>
      new Promise((resolve) => {
        if (dark.matches === wanted) return resolve();
        const check = () => { if (dark.matches === wanted) { dark.removeEventListener('change', check); resolve(); } };
        dark.addEventListener('change', check);
      });
    if ((await waitFor('portal')) === 'running') {
      await until(true);
      await record('scheme.initial', 'dark');
      await waitFor('portal.changed');
      await until(false);
      await record('scheme.changed', 'light');
    }
  }
  await record('done', run);
})().catch((error) => {
  window.__TESSARY_HOST__.invoke('plugin:sql|execute', {
    db: 'sqlite:probe.db',
    query: 'INSERT OR REPLACE INTO probe (key, value) VALUES ($1, $2)',
    values: ['failure', String(error)],
  });
});
