// The page benchmarks: Debian's Chromium against the real test host, one at a time.
import { defineConfig } from '@playwright/test';
import base from '../../e2e/playwright.config';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '**/*.bench.ts',
  workers: 1,
  timeout: 300_000,
  reporter: [['line']],
});
