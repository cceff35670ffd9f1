/// <reference types="vitest/config" />
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

const uiRoot = fileURLToPath(new URL('./ui', import.meta.url));

export default defineConfig({
  root: uiRoot,
  // Relative asset paths: the same build works on the host's own scheme and
  // from any folder of any static web server (the browser preview).
  base: './',
  plugins: [react()],
  build: {
    outDir: fileURLToPath(new URL('./build/ui-dist', import.meta.url)),
    emptyOutDir: true,
  },
  test: {
    root: uiRoot,
    include: ['**/*.test.ts', '**/*.test.tsx'],
    environment: 'node',
    globalSetup: ['./tests/devhost-global-setup.ts'],
    setupFiles: ['./tests/web-crypto.ts'],
    testTimeout: 30_000,
    hookTimeout: 60_000,
    // One devhost per file; two cores, so two files at a time.
    maxWorkers: 2,
  },
});
