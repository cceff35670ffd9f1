'use strict';
// Inside the real window (print_window --script): once the home page shows
// every tile and two animation frames have passed, so the tiles are painted,
// load a second database, whose file appearing tells measure.sh the page is drawn.
(function () {
  const TILES = 11;
  const drawn = () =>
    document.querySelectorAll('.home-tiles .home-tile .home-tile-value').length === TILES &&
    document.querySelector('.home-attention') !== null;
  const check = () => {
    if (!drawn()) {
      requestAnimationFrame(check);
      return;
    }
    requestAnimationFrame(() =>
      requestAnimationFrame(() => window.__TESSARY_HOST__.invoke('plugin:sql|load', { db: 'sqlite:drawn.db' })),
    );
  };
  check();
})();
