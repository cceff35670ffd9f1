// Browser tests of the Windows program: tessary.exe under Wine, opened by
// Debian's Chromium standing in for Edge (the same engine), with the page
// tests' browser settings. One worker: a test's program and Wine take both cores.
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '*.spec.ts',
  testIgnore: [],
  outputDir: join(tmpdir(), 'tessary-e2e-windows-results'),
  workers: 1,
  // Wine now and then ends a program before it starts; such a test runs once more.
  retries: 1,
  timeout: 120_000,
  expect: { timeout: 15_000 },
});
