import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

export interface ActivityEntry {
  activity?: string;
  category?: string;
  owner?: string;
  target?: string;
}

/** The Annual Quality Plan page as a user meets it. */
export class PlanModel {
  readonly page: Page;
  readonly main: Locator;
  readonly addButton: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly actionError: Locator;
  readonly emptyCard: Locator;
  readonly loadPlanButton: Locator;
  readonly summary: Locator;
  readonly cards: Locator;
  readonly addForm: Locator;
  readonly editForm: Locator;
  readonly completionForm: Locator;
  readonly provenance: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.addButton = this.main.getByRole('button', { name: '+ Add activity', exact: true });
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the quality plan/);
    this.actionError = this.main.locator('.plan-action-error');
    this.emptyCard = this.main.locator('section.plan-empty');
    this.loadPlanButton = this.emptyCard.getByRole('button', { name: /^Load the |^Loading…$/ });
    this.summary = this.main.locator('.plan-summary');
    this.cards = this.main.locator('section.plan-item');
    this.addForm = this.main.getByRole('form', { name: /^Add a \d+ plan activity$/ });
    this.editForm = this.main.getByRole('form', { name: 'Edit activity' });
    this.completionForm = this.main.getByRole('form', { name: 'Record completion' });
    this.provenance = this.main.locator('.plan-provenance');
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Quality Plan');
    await this.loading.waitFor({ state: 'detached' });
  }

  card(activity: string | RegExp): Locator {
    return this.cards.filter({ has: this.page.locator('.plan-item-activity', { hasText: activity }) });
  }

  badge(activity: string | RegExp): Locator {
    return this.card(activity).locator('.orv-badge');
  }

  meta(activity: string | RegExp): Locator {
    return this.card(activity).locator('.plan-item-meta-text > span');
  }

  activities(): Locator {
    return this.cards.locator('.plan-item-activity');
  }

  async fill(form: Locator, entry: ActivityEntry): Promise<void> {
    if (entry.activity !== undefined) await form.getByLabel('Activity').fill(entry.activity);
    if (entry.category !== undefined) await form.getByLabel('Category').selectOption(entry.category);
    if (entry.owner !== undefined) await form.getByLabel('Owner (optional)').fill(entry.owner);
    if (entry.target !== undefined) await form.getByLabel('Target date').fill(entry.target);
  }

  async add(entry: ActivityEntry): Promise<void> {
    await this.fill(this.addForm, entry);
    await this.addForm.getByRole('button', { name: 'Save', exact: true }).click();
    await this.addForm.waitFor({ state: 'detached' });
  }

  async markDone(activity: string | RegExp, date?: string, note?: string): Promise<void> {
    await this.card(activity).getByRole('button', { name: 'Mark done', exact: true }).click();
    const form = this.card(activity).getByRole('form', { name: 'Record completion' });
    if (date !== undefined) await form.getByLabel('Date performed').fill(date);
    if (note !== undefined) await form.getByLabel('Note (optional)').fill(note);
    await form.getByRole('button', { name: 'Save', exact: true }).click();
  }

  async remove(activity: string | RegExp): Promise<void> {
    const card = this.card(activity);
    await card.getByRole('button', { name: 'Remove', exact: true }).click();
    await card.getByRole('button', { name: 'Remove from plan?', exact: true }).click();
  }
}
