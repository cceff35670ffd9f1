// Record ids come from Web Crypto's getRandomValues, global in browsers and in
// Node 19 and later. Debian 12's Node 18 has it only under node:crypto.
import { webcrypto } from 'node:crypto';

if (globalThis.crypto === undefined) {
  Object.defineProperty(globalThis, 'crypto', { value: webcrypto, configurable: true, writable: true });
}
