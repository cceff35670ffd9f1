// Browser tests in Debian's Chromium against the real C++ test host; each test
// starts its own devhost (see fixtures.ts), so there is no web server here.
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { defineConfig } from '@playwright/test';

export default defineConfig({
  // Paths here are relative to this file, so '.' is the e2e folder itself.
  testDir: '.',
  testMatch: '**/*.spec.ts',
  // The Windows program's tests run under Wine, with a configuration of their own.
  testIgnore: 'windows/**',
  outputDir: join(tmpdir(), 'tessary-e2e-results'),
  workers: 2,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  reporter: [['list']],
  use: {
    headless: true,
    viewport: { width: 1100, height: 700 },
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});
