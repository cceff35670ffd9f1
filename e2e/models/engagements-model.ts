import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

export interface EngagementEntry {
  title?: string;
  entity?: string;
  category?: string;
  status?: string;
  year?: string;
}

/** The Engagements page as a user meets it. */
export class EngagementsModel {
  readonly page: Page;
  readonly main: Locator;
  readonly addButton: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly pageError: Locator;
  readonly emptyText: Locator;
  readonly cards: Locator;
  readonly addForm: Locator;
  readonly editForm: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.addButton = this.main.getByRole('button', { name: '+ Add engagement', exact: true });
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the engagement data/);
    this.pageError = this.main.locator('.engagements-page > [role="alert"]');
    this.emptyText = this.main.getByText(/^No engagements for \d+ yet/);
    this.cards = this.main.locator('section.engagement-card');
    this.addForm = this.main.getByRole('form', { name: 'New engagement' });
    this.editForm = this.main.getByRole('form', { name: 'Edit engagement' });
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Engagements');
    await this.loading.waitFor({ state: 'detached' });
  }

  card(title: string): Locator {
    return this.main.getByRole('region', { name: title, exact: true });
  }

  subtitle(title: string): Locator {
    return this.card(title).locator('.orv-card-subtitle');
  }

  statusPill(title: string): Locator {
    return this.card(title).locator('.orv-badge');
  }

  independenceLabel(title: string): Locator {
    return this.card(title).locator('.engagement-independence-label');
  }

  async fill(form: Locator, entry: EngagementEntry): Promise<void> {
    if (entry.title !== undefined) await form.getByLabel('Title').fill(entry.title);
    if (entry.entity !== undefined) await form.getByLabel('Entity / department (optional)').fill(entry.entity);
    if (entry.category !== undefined) await form.getByLabel('Category').selectOption({ label: entry.category });
    if (entry.status !== undefined) await form.getByLabel('Status').selectOption(entry.status);
    if (entry.year !== undefined) await form.getByLabel('Audit year').selectOption(entry.year);
  }

  async add(entry: EngagementEntry): Promise<void> {
    await this.addButton.click();
    await this.fill(this.addForm, entry);
    await this.addForm.getByRole('button', { name: 'Save engagement' }).click();
    await this.addForm.waitFor({ state: 'detached' });
  }

  async edit(title: string, entry: EngagementEntry): Promise<void> {
    await this.card(title).getByRole('button', { name: 'Edit', exact: true }).click();
    await this.fill(this.editForm, entry);
    await this.editForm.getByRole('button', { name: 'Save changes' }).click();
    await this.editForm.waitFor({ state: 'detached' });
  }

  async delete(title: string): Promise<void> {
    const card = this.card(title);
    await card.getByRole('button', { name: 'Delete', exact: true }).click();
    await card.getByRole('button', { name: 'Confirm?', exact: true }).click();
  }
}
