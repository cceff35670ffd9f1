// The browser preview: its own build (the host's has no sample data) opened
// from a plain web server, with no host.
import { test as base, expect } from '@playwright/test';
import { buildDataClientHarness, builtPreview, HARNESS_ORIGIN, PREVIEW_ORIGIN, serveFolder } from './harness/static-builds';
import { ShellModel } from './models/shell-model';

const test = base.extend<{ shell: ShellModel }, { appDir: string }>({
  appDir: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => use(builtPreview()),
    { scope: 'worker' },
  ],
  shell: async ({ page, appDir }, use) => {
    await serveFolder(page, PREVIEW_ORIGIN, appDir);
    await use(new ShellModel(page, `${PREVIEW_ORIGIN}/`));
  },
});

test('says it is a preview, reads the sample organisation instead of a host, and still navigates and toggles the theme', async ({
  page,
  shell,
}) => {
  // Any host command in the preview rejects ("not running inside the
  // application host"); one that escaped would surface here or as a read failure.
  const failures: string[] = [];
  page.on('pageerror', (error) => failures.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') failures.push(message.text());
  });
  await page.emulateMedia({ colorScheme: 'light' });
  await shell.open();

  const banner = page.getByText('Browser preview \u2014 sample data only; nothing you enter here is saved.', { exact: true });
  await expect(banner).toBeVisible();
  await expect(banner).toHaveCSS('background-color', 'rgb(245, 168, 0)');
  await expect(banner).toHaveCSS('color', 'rgb(20, 45, 84)');
  // The network-share check asks the host, so the preview never makes it.
  await expect(shell.networkCheck).toHaveAttribute('data-network-check', 'not-made');
  await expect(shell.networkBanner).toHaveCount(0);

  // A page's records come from the in-memory sample, not from a database bridge.
  await shell.goTo('Staff & CPE');
  for (const name of ['Dana Whitcombe', 'Marcus Oyelaran', 'Priya Natarajan']) {
    await expect(page.getByRole('main').getByText(name, { exact: true }).first()).toBeVisible();
  }
  await expect(page.getByText(/Couldn\u2019t read the/)).toHaveCount(0);

  await shell.goTo('Annual Evaluation');
  await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Annual Evaluation');
  await shell.themeToggle.click();
  await expect(shell.root).toHaveAttribute('data-theme', 'dark');
  // The banner stays on top of every page.
  await expect(banner).toBeVisible();
  expect(failures).toEqual([]);
});

// The preview's records, driven through the client the shell would create on
// a plain static origin. Pages for engagements and findings read these lists.
const clientTest = base.extend<object, { harnessDir: string }>({
  harnessDir: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => use(await buildDataClientHarness()),
    { scope: 'worker', timeout: 120_000 },
  ],
});

clientTest('holds the sample organisation, numbers from F-004, refuses a busy delete, and forgets on reload', async ({ page, harnessDir }) => {
  await serveFolder(page, HARNESS_ORIGIN, harnessDir);
  const open = async () => {
    await page.goto(`${HARNESS_ORIGIN}/`);
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  };
  await open();

  const counts = () =>
    page.evaluate(async () => {
      const client = window.dataClient;
      const [staff, engagements, findings] = await Promise.all([client.listStaff(), client.listEngagements(), client.listFindings()]);
      return { staff: staff.length, engagements: engagements.length, findings: findings.map((f) => f.shortId) };
    });
  expect(await counts()).toEqual({ staff: 3, engagements: 3, findings: ['F-001', 'F-002', 'F-003'] });

  const created = await page.evaluate(async () => {
    const client = window.dataClient;
    const first = await client.createFinding({ title: 'Preview finding', severity: 'Low', identifiedAt: new Date('2026-05-01T00:00:00.000Z') });
    await client.deleteFinding(first.id);
    const second = await client.createFinding({ title: 'Another', severity: 'Low', identifiedAt: new Date('2026-05-02T00:00:00.000Z') });
    return [first.shortId, second.shortId];
  });
  expect(created).toEqual(['F-004', 'F-005']);

  const refusal = await page.evaluate(async () => {
    const client = window.dataClient;
    const [first] = await client.listEngagements().then((list) => list.filter((e) => e.id === 'eng_1'));
    return client.deleteEngagement(first!.id).then(
      () => 'deleted',
      (error: Error) => error.message,
    );
  });
  expect(refusal).toBe('this engagement has findings — delete them first');

  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  expect(await counts()).toEqual({ staff: 3, engagements: 3, findings: ['F-001', 'F-002', 'F-003'] });
});
