import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

/** The Settings page as a user meets it. */
export class SettingsModel {
  readonly page: Page;
  readonly main: Locator;
  readonly name: Locator;
  readonly head: Locator;
  readonly save: Locator;
  readonly saved: Locator;
  readonly identityError: Locator;
  readonly databaseFile: Locator;
  readonly dataCard: Locator;
  readonly exportMessage: Locator;
  readonly appearance: Locator;
  readonly updates: Locator;
  readonly updateCheck: Locator;
  readonly snapshotsCard: Locator;
  readonly snapshots: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    const identity = this.main.getByRole('form', { name: 'Organization' });
    this.name = identity.getByLabel('Organization name');
    this.head = identity.getByLabel('Audit organization head');
    this.save = identity.getByRole('button', { name: /^(Save|Saving…)$/ });
    this.saved = identity.getByText('Saved', { exact: true });
    this.identityError = identity.getByRole('alert');
    this.dataCard = this.main.getByRole('region', { name: 'Your data' });
    this.databaseFile = this.dataCard.getByLabel('Database file');
    this.exportMessage = this.dataCard.getByRole('status');
    this.appearance = this.main.getByRole('region', { name: 'Appearance' });
    this.updates = this.main.getByRole('region', { name: 'Updates' });
    this.updateCheck = this.updates.getByRole('checkbox');
    this.snapshotsCard = this.main.getByRole('region', { name: 'Snapshots' });
    this.snapshots = this.snapshotsCard.getByRole('listitem');
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Settings');
    await this.name.waitFor();
  }

  exportButton(label: 'Findings' | 'CPE log' | 'SQM register'): Locator {
    return this.dataCard.getByRole('button', { name: label, exact: true });
  }

  theme(choice: 'system' | 'light' | 'dark'): Locator {
    return this.appearance.getByRole('button', { name: choice, exact: true });
  }
}
