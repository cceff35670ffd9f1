// The independence editor in a big year: 120 GAGAS engagements, each with an
// assessment and a team of three. One Present/None click, from the click to
// the editor settled (the save written and its outcome on screen), against the
// same click on a bare page: one engagement in the whole database, measured
// before the big year is added. Prints medians and their ratio; asserts no time.
import type { Page } from '@playwright/test';
import { test } from '../../e2e/fixtures';
import { hostClient } from '../../e2e/host-records';
import type { RunningDevhost } from '../../ui/tests/devhost';
import { median } from './raw-reads';

const RUNS = 21;
const BIG_YEAR = 2026;
const ENGAGEMENTS = 120;
const BARE_YEAR = 2025;

/** Twelve staff, and a function that adds one engagement with its assessment and a team of three. */
async function seedStaff(devhost: RunningDevhost) {
  const client = hostClient(devhost);
  const staff: string[] = [];
  for (let index = 1; index <= 12; index += 1) {
    const name = `Auditor ${String(index).padStart(2, '0')}`;
    staff.push((await client.createStaff({ displayName: name, email: `a${index}@county.gov`, roles: ['Staff'] })).id);
  }
  return async (title: string, year: number, index: number) => {
    const created = await client.createEngagement({ title, category: 'PerformanceAudit', year });
    await client.createIndependenceAssessment(created.id);
    for (let member = 0; member < 3; member += 1) {
      await client.assignEngagementStaff({ engagementId: created.id, staffId: staff[(index + member) % staff.length]! });
    }
  };
}

/**
 * Milliseconds from a click on the first threat's `choice` until the editor
 * has settled: the save queue has run ("Done" usable again) and the button
 * shows the choice. Timed inside the page, so no round trip to the test is counted.
 */
function clickUntilSettled(page: Page, title: string, choice: 'Present' | 'None'): Promise<number> {
  return page.evaluate(
    ({ title, choice }) =>
      new Promise<number>((resolve) => {
        const card = [...document.querySelectorAll('section.indep-engagement')].find((section) => section.getAttribute('aria-label') === title)!;
        const editor = card.querySelector('[aria-label="Assessment editor"]')!;
        const threat = editor.querySelector('.indep-editor-threat')!;
        const button = [...threat.querySelectorAll('button')].find((candidate) => candidate.textContent === choice)!;
        const done = () => [...editor.querySelectorAll('button')].find((candidate) => candidate.textContent === 'Done')!;
        // A quick save can disable and enable "Done" between two frames: the
        // observer sees every change of the attribute, however brief.
        let sawBusy = false;
        const watcher = new MutationObserver((records) => {
          if (records.some((record) => (record.target as Element).textContent === 'Done')) sawBusy = true;
        });
        watcher.observe(editor, { subtree: true, attributes: true, attributeFilter: ['disabled'] });
        const began = performance.now();
        button.click();
        const tick = () => {
          const finished = done();
          if (finished.disabled) sawBusy = true;
          if (sawBusy && !finished.disabled && button.getAttribute('aria-pressed') === 'true') {
            watcher.disconnect();
            resolve(performance.now() - began);
            return;
          }
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    { title, choice },
  );
}

async function clicks(page: Page, title: string): Promise<number[]> {
  const card = page.getByRole('main').getByRole('region', { name: title, exact: true });
  await card.getByRole('button', { name: 'Edit assessment' }).click();
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) times.push(await clickUntilSettled(page, title, run % 2 === 0 ? 'Present' : 'None'));
  await card.getByRole('button', { name: 'Done', exact: true }).click();
  return times;
}

test('independence editor: a Present/None click in a year of 120 engagements, against a bare page', async ({ page, devhost, shell }) => {
  test.setTimeout(600_000);
  const engagement = await seedStaff(devhost);
  await engagement('Bare audit', BARE_YEAR, 0);
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await shell.open();
  await shell.auditYear.selectOption(String(BARE_YEAR));
  await shell.goTo('Independence & Objectivity');
  const bare = median(await clicks(page, 'Bare audit'));

  for (let index = 1; index <= ENGAGEMENTS; index += 1) await engagement(`Audit ${String(index).padStart(3, '0')}`, BIG_YEAR, index);
  await shell.goTo('Home');
  await shell.auditYear.selectOption(String(BIG_YEAR));
  await shell.goTo('Independence & Objectivity');
  // One in the middle of the year, so cards above and below it are drawn.
  const big = median(await clicks(page, 'Audit 060'));

  console.log(
    [
      `independence editor, one Present/None click until settled (medians of ${RUNS})`,
      `${'bare page, 1 engagement in all'.padEnd(44)} ${bare.toFixed(1).padStart(8)} ms`,
      `${`big year, ${ENGAGEMENTS} engagements`.padEnd(44)} ${big.toFixed(1).padStart(8)} ms   ${(big / bare).toFixed(1).padStart(6)}x the bare page`,
    ].join('\n'),
  );
});
