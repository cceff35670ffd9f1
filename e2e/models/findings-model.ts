import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

export interface FindingEntry {
  engagement?: string;
  title?: string;
  severity?: string;
  status?: string;
  category?: string;
  identified?: string;
  due?: string;
  /** By the label the form shows for the element. */
  elements?: Record<string, string>;
  response?: string;
}

/** The Findings page as a user meets it. */
export class FindingsModel {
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
    this.addButton = this.main.getByRole('button', { name: '+ Add finding', exact: true });
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the findings data/);
    this.pageError = this.main.locator('.findings-page > [role="alert"]');
    this.emptyText = this.main.locator('.orv-empty');
    this.cards = this.main.locator('section.finding-card');
    this.addForm = this.main.getByRole('form', { name: 'New finding' });
    this.editForm = this.main.getByRole('form', { name: /^Edit finding / });
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Findings');
    await this.loading.waitFor({ state: 'detached' });
  }

  /** The card of a short id, such as F-001. */
  card(shortId: string): Locator {
    return this.cards.filter({ has: this.page.locator('.finding-short-id', { hasText: shortId }) });
  }

  shortIds(): Locator {
    return this.cards.locator('.finding-short-id');
  }

  elementLines(shortId: string): Locator {
    return this.card(shortId).locator('.finding-element');
  }

  async fill(form: Locator, entry: FindingEntry): Promise<void> {
    if (entry.engagement !== undefined) await form.getByLabel('Engagement').selectOption({ label: entry.engagement });
    if (entry.title !== undefined) await form.getByLabel('Title').fill(entry.title);
    if (entry.severity !== undefined) await form.getByLabel('Severity').selectOption(entry.severity);
    if (entry.status !== undefined) await form.getByLabel('Status').selectOption({ label: entry.status });
    if (entry.category !== undefined) await form.getByLabel('Category').selectOption(entry.category);
    if (entry.identified !== undefined) await form.getByLabel('Identified').fill(entry.identified);
    if (entry.due !== undefined) await form.getByLabel('Due (optional)').fill(entry.due);
    // By role: a text area's stored text is part of its label's text, not of its name.
    for (const [label, text] of Object.entries(entry.elements ?? {})) await form.getByRole('textbox', { name: label, exact: true }).fill(text);
    if (entry.response !== undefined) await form.getByRole('textbox', { name: 'Management response' }).fill(entry.response);
  }

  async add(entry: FindingEntry): Promise<void> {
    await this.addButton.click();
    await this.fill(this.addForm, entry);
    await this.addForm.getByRole('button', { name: 'Save finding' }).click();
    await this.addForm.waitFor({ state: 'detached' });
  }

  async edit(shortId: string, entry: FindingEntry): Promise<void> {
    await this.card(shortId).getByRole('button', { name: 'Edit', exact: true }).click();
    await this.fill(this.editForm, entry);
    await this.editForm.getByRole('button', { name: 'Save changes' }).click();
    await this.editForm.waitFor({ state: 'detached' });
  }

  async delete(shortId: string): Promise<void> {
    const card = this.card(shortId);
    await card.getByRole('button', { name: 'Delete finding' }).click();
    await card.getByRole('button', { name: 'Delete?' }).click();
  }
}
