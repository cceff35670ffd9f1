// The home dashboard of a large shop (large-shop.ts): from the navigation click
// to every figure drawn, against the raw SQLite C API running the very reads
// the page sent to the host (recorded from its requests) on the same file.
// Prints medians and their ratio; asserts no time.
import type { Page } from '@playwright/test';
import { test } from '../../e2e/fixtures';
import { LARGE_SHOP, seedLargeShop } from './large-shop';
import { median, ratioLine, rawLine, rawReads, selectsDuring } from './raw-reads';

const RUNS = 7;
const TILES = 11;

async function openHome(page: Page, shell: { goTo(label: string): Promise<void> }): Promise<void> {
  await shell.goTo('Home');
  await page.waitForFunction(
    (tiles) =>
      document.querySelectorAll('.home-tiles .home-tile .home-tile-value').length === tiles &&
      document.querySelector('.home-attention .home-items, .home-attention .home-all-clear') !== null,
    TILES,
    { polling: 'raf', timeout: 120_000 },
  );
}

test('home page: the dashboard of a large shop, against the raw reads', async ({ page, devhost, shell }) => {
  await seedLargeShop(devhost);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await shell.open();
  await page.waitForSelector('.home-tiles');
  await shell.goTo('User Guide');
  const reads = await selectsDuring(page, () => openHome(page, shell));

  const opens: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    await shell.goTo('User Guide');
    await page.waitForSelector('.home-tiles', { state: 'detached' });
    const began = performance.now();
    await openHome(page, shell);
    opens.push(performance.now() - began);
  }

  if (process.env.BENCH_SHOW_READS) console.log(reads.map((read) => `${read.query} ${JSON.stringify(read.values)}`).join('\n'));
  const raw = rawReads(devhost, RUNS * 3, reads);
  const { staff, cpeEach, engagements, findings } = LARGE_SHOP;
  console.log(
    [
      `home page, ${staff} staff × ${cpeEach} CPE entries, ${engagements} engagements, ${findings} findings (medians of ${RUNS})`,
      rawLine(`raw SQLite, the page's ${reads.length} reads`, raw),
      ratioLine('navigation click to every figure drawn', median(opens), raw.ms),
    ].join('\n'),
  );
});
