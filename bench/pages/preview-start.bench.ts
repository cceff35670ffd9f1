// The browser preview's build: its size, and its time from opening the page
// to the first page drawn (Home's tiles), against a bare page served the same
// way. Medians of 5 fresh pages; asserts no time.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { test } from '@playwright/test';
import { builtPreview, PREVIEW_ORIGIN, serveFolder } from '../../e2e/harness/static-builds';
import { median, ratioLine } from './raw-reads';

const RUNS = 5;

function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

test('browser preview: build size and time to the first page, against a bare page', async ({ browser }) => {
  const folder = builtPreview();
  const files = filesUnder(folder);
  const bytes = files.reduce((sum, file) => sum + statSync(file).size, 0);
  const gzipped = files.reduce((sum, file) => sum + gzipSync(readFileSync(file), { level: 9 }).length, 0);

  const timeTo = async (url: string, drawn: string): Promise<number> => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await serveFolder(page, PREVIEW_ORIGIN, folder);
    await page.route(`${PREVIEW_ORIGIN}/bare.html`, (route) =>
      route.fulfill({ body: '<!doctype html><title>bare</title><p id="bare">bare</p>', contentType: 'text/html' }),
    );
    const began = performance.now();
    await page.goto(url);
    await page.waitForSelector(drawn, { timeout: 120_000 });
    const took = performance.now() - began;
    await context.close();
    return took;
  };
  const previews: number[] = [];
  const bares: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    bares.push(await timeTo(`${PREVIEW_ORIGIN}/bare.html`, '#bare'));
    previews.push(await timeTo(`${PREVIEW_ORIGIN}/`, '.home-tiles .home-tile .home-tile-value'));
  }
  const bare = median(bares);
  console.log(`${'browser preview build'.padEnd(44)} ${files.length} files, ${bytes} bytes, ${gzipped} gzipped`);
  console.log(ratioLine('preview: open to Home drawn', median(previews), bare, 'a bare page'));
  console.log(`${'bare page'.padEnd(44)} ${bare.toFixed(1).padStart(8)} ms`);
});
