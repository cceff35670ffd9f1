import type { Page, Route } from '@playwright/test';
import { expect, storedSetting, storeSetting, test } from './fixtures';
import { hostCommands } from '../ui/client/host-commands';

// Written out here rather than imported, so a wrong label or title in the app shows up.
// Each entry: the navigation label, then the page's heading (the quality-management
// pages put "Quality Management — " before their title).
const pages = [
  ['Home', 'Your audit organization'],
  ['Engagements', 'Engagements'],
  ['Independence & Objectivity', 'Quality Management \u2014 Independence & Objectivity'],
  ['Findings', 'Findings'],
  ['Risk Assessment', 'Quality Management \u2014 Risk Assessment'],
  ['QM Policies', 'Quality Management \u2014 Written Policies'],
  // The plan's heading names the header year, which starts on this one.
  ['Quality Plan', `Quality Management \u2014 Annual Quality Plan \u00b7 ${new Date().getFullYear()}`],
  ['Audit Committee', 'Quality Management \u2014 Audit Committee'],
  ['Staff & CPE', 'Staff & CPE'],
  ['Monitoring', 'Quality Management \u2014 Monitoring'],
  ['Annual Evaluation', 'Quality Management \u2014 Annual Evaluation'],
  ['Peer Review Packet', 'Peer Review Packet'],
  ['User Guide', 'User Guide'],
  ['Settings', 'Settings'],
] as const;

const AMBER = 'rgb(245, 168, 0)';

/**
 * Answers the host's application-data-folder lookup with `reply`; every other
 * command reaches the host. `answered` settles once the page got the reply.
 */
async function answerAppDataDir(page: Page, reply: { ok: string } | { error: string }) {
  let markAnswered!: () => void;
  const answered = new Promise<void>((resolve) => (markAnswered = resolve));
  await page.route('**/ipc', async (route: Route) => {
    const body = route.request().postDataJSON() as { cmd?: string } | null;
    if (body?.cmd !== hostCommands.resolveDirectory) return route.continue();
    await route.fulfill({ contentType: 'application/json', body: JSON.stringify(reply) });
    markAnswered();
  });
  return { answered };
}

/**
 * Switches the emulated system scheme and returns once the page's own
 * listeners have seen the change: a media query list's change events fire in
 * the order the lists were made, so the app's (made at start) runs before this one.
 */
async function switchSystemScheme(page: Page, colorScheme: 'light' | 'dark'): Promise<void> {
  await page.evaluate(() => {
    const seen = new Promise<void>((resolve) =>
      matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => resolve(), { once: true }),
    );
    (window as unknown as { schemeChangeSeen: Promise<void> }).schemeChangeSeen = seen;
  });
  await page.emulateMedia({ colorScheme });
  await page.evaluate(() => (window as unknown as { schemeChangeSeen: Promise<void> }).schemeChangeSeen);
}

test.describe('frame and navigation', () => {
  test('footer links go to the desktop opener and leave the window on its page', async ({ page, shell, devhost }) => {
    await shell.open();
    await shell.footer.getByRole('link', { name: 'brellwick.com', exact: true }).click();
    // One at a time: two requests in flight may reach the host in either order.
    await expect.poll(async () => (await devhost.opened()).opened).toEqual(['https://brellwick.com/']);
    await shell.footer.getByRole('link', { name: 'support@brellwick.com' }).click();
    await expect
      .poll(async () => (await devhost.opened()).opened)
      .toEqual(['https://brellwick.com/', 'mailto:support@brellwick.com']);
    await expect(shell.pageHeading).toHaveText('Your audit organization');
    expect(page.context().pages()).toHaveLength(1);
  });

  test('opens on Home with the window title, the header texts and the footer', async ({ page, shell }) => {
    await shell.open();
    await expect(page).toHaveTitle('Brellwick');
    await expect(shell.pageHeading).toHaveText('Your audit organization');
    await expect(shell.currentEntry).toHaveText('Home');
    const header = page.getByRole('banner');
    await expect(header.getByRole('img', { name: 'Brellwick' })).toBeVisible();
    await expect(header.getByText('Tessary', { exact: true })).toBeVisible();
    await expect(header.getByText('built by auditors for auditors', { exact: true })).toBeVisible();
    await expect(shell.footer).toHaveText('Brellwick \u00b7 brellwick.com \u00b7 support@brellwick.com');
    // Inside the host there is no preview banner.
    await expect(shell.previewBanner).toHaveCount(0);
  });

  test('lists the fourteen pages in order and shows each one with its entry marked', async ({ shell }) => {
    await shell.open();
    await expect(shell.navigation.getByRole('button')).toHaveText(pages.map(([label]) => label));
    for (const [label, title] of pages) {
      await shell.goTo(label);
      await expect(shell.pageHeading).toHaveText(title);
      await expect(shell.currentEntry).toHaveCount(1);
      await expect(shell.currentEntry).toHaveText(label);
      await expect(shell.currentEntry).toHaveCSS('background-color', AMBER);
    }
    await expect(shell.navEntry('Home')).not.toHaveCSS('background-color', AMBER);
  });

  test('keeps header and navigation in place while only the main area scrolls', async ({ page, shell }) => {
    await page.setViewportSize({ width: 1100, height: 360 });
    await shell.open();
    const main = page.getByRole('main');
    // The home page draws its cards after its reads; content arriving above
    // the scroll position would move it (scroll anchoring).
    await main.getByRole('region', { name: 'Needs attention' }).waitFor();
    await main.evaluate((element) => {
      const filler = document.createElement('div');
      filler.style.height = '2000px';
      element.appendChild(filler);
      element.scrollTop = 1000;
    });
    await expect.poll(() => main.evaluate((element) => element.scrollTop)).toBe(1000);
    expect(await page.evaluate(() => document.scrollingElement?.scrollTop)).toBe(0);
    await expect(shell.themeToggle).toBeInViewport();
    await expect(shell.navEntry('Home')).toBeInViewport();
    await expect(shell.footer).toBeInViewport();
  });
});

test.describe('audit year', () => {
  test.beforeEach(async ({ page }) => {
    await page.clock.setFixedTime(new Date('2031-03-15T10:00:00'));
  });

  test('offers eleven years from four ahead to six back, on the current year', async ({ shell }) => {
    await shell.open();
    expect(await shell.auditYearChoices()).toEqual([
      '2035', '2034', '2033', '2032', '2031', '2030', '2029', '2028', '2027', '2026', '2025',
    ]);
    await expect(shell.auditYear).toHaveValue('2031');
  });

  test('a changed year keeps the current page and lasts until the app starts again', async ({ page, shell }) => {
    await shell.open();
    await shell.goTo('Findings');
    await shell.auditYear.selectOption('2027');
    await expect(shell.pageHeading).toHaveText('Findings');
    await expect(shell.currentEntry).toHaveText('Findings');
    await shell.goTo('Staff & CPE');
    await expect(shell.auditYear).toHaveValue('2027');
    await page.reload();
    await expect(shell.auditYear).toHaveValue('2031');
    await expect(shell.pageHeading).toHaveText('Your audit organization');
  });
});

test.describe('theme', () => {
  test('the toggle on a dark system stores "light", shows light at once and after a restart', async ({ page, devhost, shell }) => {
    await page.emulateMedia({ colorScheme: 'dark' });
    await shell.open();
    await expect(shell.root).toHaveAttribute('data-theme', 'dark');
    await expect(shell.themeToggle).toHaveAccessibleName('Switch to light mode');
    await expect(shell.themeToggle).toHaveAttribute('title', 'Switch to light mode');
    await expect(shell.themeToggle).toHaveAttribute('data-icon', 'sun');

    await shell.themeToggle.click();
    await expect(shell.root).toHaveAttribute('data-theme', 'light');
    await expect(shell.themeToggle).toHaveAccessibleName('Switch to dark mode');
    await expect(shell.themeToggle).toHaveAttribute('data-icon', 'moon');
    await expect.poll(() => storedSetting(devhost, 'themePreference')).toBe('light');

    await page.reload();
    await expect(shell.themeToggle).toHaveAccessibleName('Switch to dark mode');
    await expect(shell.root).toHaveAttribute('data-theme', 'light');
    // The light colour set is what actually paints.
    await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(244, 246, 250)');
  });

  test('a second toggle stores "dark", never "system"', async ({ page, devhost, shell }) => {
    await page.emulateMedia({ colorScheme: 'light' });
    await shell.open();
    await shell.themeToggle.click();
    await expect(shell.root).toHaveAttribute('data-theme', 'dark');
    await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(15, 22, 33)');
    await expect.poll(() => storedSetting(devhost, 'themePreference')).toBe('dark');
  });

  for (const [stored, follows] of [
    [null, true],
    ['system', true],
    ['Sepia', true],
    ['light', false],
  ] as const) {
    test(`a stored preference of ${JSON.stringify(stored)} ${follows ? 'follows' : 'ignores'} the system scheme live`, async ({
      page,
      devhost,
      shell,
    }) => {
      if (stored !== null) await storeSetting(devhost, 'themePreference', stored);
      await page.emulateMedia({ colorScheme: 'light' });
      await shell.open();
      // The stored preference has been applied once the toggle offers dark.
      await expect(shell.themeToggle).toHaveAccessibleName('Switch to dark mode');
      if (!follows) {
        // Following the light system scheme looks the same until the settings arrive: wait for them.
        await shell.goTo('Settings');
        await expect(page.getByRole('group', { name: 'Theme' }).getByRole('button', { name: /^light$/i })).toHaveAttribute(
          'aria-pressed',
          'true',
        );
      }
      await switchSystemScheme(page, 'dark');
      if (follows) {
        await expect(shell.root).toHaveAttribute('data-theme', 'dark');
        await expect(shell.themeToggle).toHaveAccessibleName('Switch to light mode');
        await page.emulateMedia({ colorScheme: 'light' });
        await expect(shell.root).toHaveAttribute('data-theme', 'light');
      } else {
        // The change event has been handled by now; a wrong switch would already show.
        expect(await shell.root.getAttribute('data-theme')).toBe('light');
        await expect(shell.themeToggle).toHaveAccessibleName('Switch to dark mode');
      }
    });
  }
});

test.describe('network-share banner', () => {
  for (const path of ['\\\\server\\share\\com.brellwick.localedition', '//server/share/com.brellwick.localedition']) {
    test(`shows for the data folder ${path}`, async ({ page, shell }) => {
      await answerAppDataDir(page, { ok: path });
      await shell.open();
      await expect(shell.networkBanner).toHaveText(
        `Your Windows profile stores this app's data on a network location (${path}) \u2014 the database can be corrupted there. ` +
          "Ask IT to exclude this app's data folder from folder redirection before entering records.",
      );
      await expect(shell.networkBanner).toHaveCSS('background-color', 'rgb(179, 53, 40)');
      // Nothing dismisses it: moving between pages leaves it up.
      await shell.goTo('Settings');
      await expect(shell.networkBanner).toBeVisible();
    });
  }

  for (const [situation, reply] of [
    ['a data folder on a drive letter', { ok: 'C:\\Users\\jdoe\\AppData\\Roaming\\com.brellwick.localedition' }],
    ['a failed lookup', { error: 'no application data folder' }],
  ] as const) {
    test(`does not show for ${situation}`, async ({ page, shell }) => {
      const { answered } = await answerAppDataDir(page, reply);
      await shell.open();
      await answered;
      // The shell marks the check done in the same render that would show the banner.
      await expect(shell.networkCheck).toHaveAttribute('data-network-check', 'done');
      expect(await shell.networkBanner.count()).toBe(0);
      await expect(shell.pageHeading).toHaveText('Your audit organization');
    });
  }
});
