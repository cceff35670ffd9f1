// Vite builds served to the browser without any server: the ConfirmButton
// harness and the data-client harness; and the browser preview's own build.
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import react from '@vitejs/plugin-react';
import { build } from 'vite';

export const HARNESS_ORIGIN = 'http://harness.invalid';
export const PREVIEW_ORIGIN = 'http://preview.invalid';

function freshFolder(name: string): string {
  return mkdtempSync(join(tmpdir(), `tessary-${name}-`));
}

export async function buildConfirmHarness(): Promise<string> {
  const outDir = freshFolder('harness');
  await build({
    configFile: false,
    root: fileURLToPath(new URL('.', import.meta.url)),
    base: './',
    logLevel: 'error',
    plugins: [react()],
    build: { outDir, emptyOutDir: true, minify: false },
  });
  return outDir;
}

/** A page whose window.dataClient is the client createDataClient picks there. */
export async function buildDataClientHarness(): Promise<string> {
  const outDir = freshFolder('data-client');
  await build({
    configFile: false,
    root: fileURLToPath(new URL('./data-client', import.meta.url)),
    base: './',
    logLevel: 'error',
    build: { outDir, emptyOutDir: true, minify: false },
  });
  return outDir;
}

/**
 * The browser preview as the build made it (build/ui-preview, beside the
 * devhost's build folder), so the test opens the very files that are shipped.
 */
export function builtPreview(): string {
  const devhost = process.env.TESSARY_DEVHOST ?? fileURLToPath(new URL('../../build/src/devhost/tessary-devhost', import.meta.url));
  const folder = resolve(devhost, '../../../ui-preview');
  if (!existsSync(join(folder, 'index.html'))) {
    throw new Error(`no browser preview at ${folder}: build it with "cmake --build build --target tessary_preview_interface"`);
  }
  return folder;
}

const mimeTypes: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
};

/** Serves a built folder at `origin`, as any static web server would. */
export async function serveFolder(page: Page, origin: string, folder: string): Promise<void> {
  await page.route(`${origin}/**`, async (route) => {
    const path = decodeURIComponent(new URL(route.request().url()).pathname);
    const file = normalize(join(folder, path === '/' ? 'index.html' : path));
    if (!file.startsWith(folder + sep)) return route.fulfill({ status: 403 });
    try {
      await route.fulfill({ body: readFileSync(file), contentType: mimeTypes[extname(file)] ?? 'application/octet-stream' });
    } catch {
      await route.fulfill({ status: 404 });
    }
  });
}
