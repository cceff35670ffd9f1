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
