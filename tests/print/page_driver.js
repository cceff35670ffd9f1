'use strict';
// What every driver script of the window's tests uses, given before it with
// --script (print_window runs the files as one script, in order).
const DB = 'sqlite:tarnwick.db';

// Calls `then` with what `find` finds, once it finds something.
function waitFor(find, then) {
  (function poll() {
    const found = find();
    if (found) then(found);
    else setTimeout(poll, 100);
  })();
}

// The button under `root` whose text is `text`.
function button(root, text) {
  return Array.from(root.querySelectorAll('button')).find((element) => element.textContent === text);
}

// The page's button whose accessible name starts with `prefix`.
function labelled(prefix) {
  return Array.from(document.querySelectorAll('main button')).find((element) =>
    (element.getAttribute('aria-label') || '').startsWith(prefix),
  );
}

// Stores an engagement of this year and its finding F-001, through the
// page's own host channel.
async function seedFinding(host, { engagementId, engagementTitle, findingId, title, condition = null }) {
  const now = new Date().toISOString();
  const year = new Date().getFullYear();
  await host.invoke('plugin:sql|load', { db: DB });
  await host.invoke('plugin:sql|execute', {
    db: DB,
    query: 'INSERT INTO engagement (id, tenant_id, title, category, status, year) VALUES ($1, $2, $3, $4, $5, $6)',
    values: [engagementId, 'tnt_local', engagementTitle, 'FinancialAudit', 'Active', year],
  });
  await host.invoke('plugin:sql|execute', {
    db: DB,
    query:
      'INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, identified_at, framework, ' +
      "condition, created_at, updated_at) VALUES ($1, 'tnt_local', $2, 'F-001', $3, 'Medium', 'Open', $4, 'GAGAS', $5, $6, $6)",
    values: [findingId, engagementId, title, `${year}-02-01T00:00:00.000Z`, condition, now],
  });
}

// Calls `then` with the packet page's button `text` once the packet shows
// `selector` and its content digest (printing and exporting wait for it),
// and the button is enabled.
function whenPacketReady(selector, text, then) {
  waitFor(() => {
    const found = button(document, text);
    return document.querySelector('#packet ' + selector) && document.querySelector('#packet .packet-digest') &&
      found && !found.disabled && found;
  }, then);
}

// Once the interface and its host channel are there: runs `seed` with the
// host, then `then` with the navigation.
function afterSeeding(seed, then) {
  waitFor(
    () => window.__TESSARY_HOST__ && document.querySelector('nav.orv-nav'),
    (navigation) => {
      seed(window.__TESSARY_HOST__).then(
        () => then(navigation),
        (failure) => console.error('seeding failed: ' + failure),
      );
    },
  );
}
