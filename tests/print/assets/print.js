'use strict';
// The page prints itself, as a print button of the interface would.
window.addEventListener('load', () => window.print());
