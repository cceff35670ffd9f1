'use strict';
// Waits for the real interface to show its home page, then prints it.
(function waitForHome() {
  const heading = document.querySelector('h1.orv-page-heading');
  const navigation = document.querySelector('nav.orv-nav');
  if (heading && heading.textContent === 'Home' && navigation) {
    window.print();
  } else {
    setTimeout(waitForHome, 100);
  }
})();
