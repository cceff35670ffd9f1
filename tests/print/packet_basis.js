'use strict';
// Run before print_packet.js: every auditor's row carries a CPE basis line.
window.packetBasis = true;
