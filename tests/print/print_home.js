'use strict';
// Waits for the real interface to show its loaded home page, then prints it.
(function waitForHome() {
  const home = document.querySelector('.home-page .home-tiles');
  const navigation = document.querySelector('nav.orv-nav');
  if (home && navigation) {
    window.print();
  } else {
    setTimeout(waitForHome, 100);
  }
})();
