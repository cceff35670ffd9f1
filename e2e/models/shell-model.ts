import type { Locator, Page } from '@playwright/test';

/** The application shell as a user meets it. */
export class ShellModel {
  readonly navigation: Locator;
  readonly currentEntry: Locator;
  readonly pageHeading: Locator;
  readonly themeToggle: Locator;
  readonly auditYear: Locator;
  readonly previewBanner: Locator;
  readonly networkBanner: Locator;
  readonly footer: Locator;
  readonly root: Locator;
  /** The element whose data-network-check says where the network-share check stands. */
  readonly networkCheck: Locator;

  constructor(
    readonly page: Page,
    readonly url: string,
  ) {
    this.navigation = page.getByRole('navigation', { name: 'Pages' });
    this.currentEntry = this.navigation.locator('[aria-current="page"]');
    this.pageHeading = page.getByRole('main').getByRole('heading', { level: 1 });
    this.themeToggle = page.getByRole('banner').getByRole('button', { name: /^Switch to (light|dark) mode$/ });
    this.auditYear = page.getByRole('banner').getByLabel('Audit year');
    this.previewBanner = page.getByText('Browser preview', { exact: false });
    this.networkBanner = page.getByRole('alert').filter({ hasText: 'network location' });
    this.footer = page.getByRole('contentinfo');
    this.root = page.locator('html');
    this.networkCheck = page.locator('[data-network-check]');
  }

  async open(): Promise<void> {
    await this.page.goto(this.url);
    await this.navigation.waitFor();
  }

  navEntry(label: string): Locator {
    return this.navigation.getByRole('button', { name: label, exact: true });
  }

  async goTo(label: string): Promise<void> {
    // In a narrow window the list is folded behind its button.
    const unfold = this.navigation.getByRole('button', { name: /^Pages: /, expanded: false });
    if (await unfold.isVisible()) await unfold.click();
    await this.navEntry(label).click();
  }

  async auditYearChoices(): Promise<string[]> {
    return this.auditYear.locator('option').allTextContents();
  }
}
