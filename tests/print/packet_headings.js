'use strict';
// Run before print_packet.js: a staff table that ends two rows short of its
// sheet, where section 4's heading would fit but its table would not.
window.packetAuditors = 54;
