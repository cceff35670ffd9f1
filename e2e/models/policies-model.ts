import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

/** The Written Policies page as a user meets it. */
export class PoliciesModel {
  readonly page: Page;
  readonly main: Locator;
  readonly addButton: Locator;
  readonly addMissingButton: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly actionError: Locator;
  readonly emptyCard: Locator;
  readonly banner: Locator;
  readonly newForm: Locator;
  readonly editForm: Locator;
  readonly cards: Locator;
  readonly groupLabels: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.addButton = this.main.getByRole('button', { name: '+ Add policy', exact: true });
    this.addMissingButton = this.main.getByRole('button', { name: /^Add missing starter policies|^Adding…$/ });
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the policies/);
    this.actionError = this.main.locator('.policies-page > .orv-error-line');
    this.emptyCard = this.main.getByRole('region', { name: 'No written policies yet' });
    this.banner = this.main.getByRole('note');
    this.newForm = this.main.getByRole('form', { name: 'New policy' });
    this.editForm = this.main.getByRole('form', { name: 'Edit policy' });
    this.cards = this.main.locator('section.policy-card');
    this.groupLabels = this.main.locator('.orv-sqm-group-label');
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('QM Policies');
    await this.loading.waitFor({ state: 'detached' });
  }

  card(title: string): Locator {
    return this.main.getByRole('region', { name: title, exact: true });
  }

  badge(title: string): Locator {
    return this.card(title).locator('.policy-review');
  }

  /** The text as the screen shows it, once the policy is open (the copy for paper aside). */
  body(title: string): Locator {
    return this.card(title).locator('.policy-body-area:not(.orv-print-only) .policy-body');
  }

  async expand(title: string): Promise<void> {
    await this.card(title).getByRole('button', { name: 'Read', exact: true }).click();
  }

  async add(component: string, title: string, body: string): Promise<void> {
    await this.addButton.click();
    await this.newForm.getByLabel('SQM component').selectOption({ label: component });
    await this.newForm.getByLabel('Title').fill(title);
    await this.newForm.getByRole('textbox', { name: 'Policy text' }).fill(body);
    await this.newForm.getByRole('button', { name: 'Add policy' }).click();
    await this.newForm.waitFor({ state: 'detached' });
  }
}
