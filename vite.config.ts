/// <reference types="vitest/config" />
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

const uiRoot = fileURLToPath(new URL('./ui', import.meta.url));

// Two builds of the same sources: `--mode host` is the interface the host
// embeds (build/ui-dist), without the preview client and its sample data;
// any other mode keeps them, for the browser preview (build/ui-preview).
export default defineConfig(({ mode }) => ({
  root: uiRoot,
  // Relative asset paths: the same build works on the host's own scheme and
  // from any folder of any static web server (the browser preview).
  base: './',
  plugins: [react()],
  build: {
    outDir: fileURLToPath(new URL(mode === 'host' ? './build/ui-dist' : './build/ui-preview', import.meta.url)),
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
}));
