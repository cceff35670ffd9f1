import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';


export type Bar = 'Total CPE' | 'Government-specific';

export interface CpeEntryInput {
  date?: string;
  hours?: string;
  category?: 'Government' | 'General' | 'Other';
  topic?: string;
  provider?: string;
  notes?: string;
}

/** The Staff & CPE page as a user meets it. */
export class StaffModel {
  readonly page: Page;
  readonly main: Locator;
  readonly intro: Locator;
  readonly importButton: Locator;
  readonly addButton: Locator;
  readonly emptyText: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly pageError: Locator;
  readonly importResult: Locator;
  readonly cardList: Locator;
  readonly cards: Locator;
  readonly selectedCard: Locator;
  readonly detail: Locator;
  readonly staffForm: Locator;
  readonly cpeForm: Locator;

  constructor(readonly shell: ShellModel) {
    const page = shell.page;
    this.page = page;
    this.main = page.getByRole('main');
    this.intro = this.main.getByText(/^Continuing Professional Education/);
    this.importButton = this.main.getByRole('button', { name: /^(Import CPE \(CSV\)|Importing…)$/ });
    this.addButton = this.main.getByRole('button', { name: '+ Add staff', exact: true });
    this.emptyText = this.main.getByText('No staff yet \u2014 add your first one with \u201c+ Add staff\u201d.', { exact: true });
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the staff data/);
    this.pageError = this.main.getByRole('alert').and(page.locator('.staff-page-error'));
    this.importResult = this.main.getByRole('status', { name: 'Import result' });
    this.cardList = this.main.getByRole('list', { name: 'Staff' });
    this.cards = this.cardList.getByRole('button');
    this.selectedCard = this.cardList.getByRole('button', { pressed: true });
    this.detail = this.main.getByRole('region', { name: / details$/ });
    this.staffForm = this.main.getByRole('form', { name: /^(New|Edit) staff member$/ });
    this.cpeForm = this.main.getByRole('form', { name: /^(Logging|Editing) CPE for / });
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Staff & CPE');
    await this.loading.waitFor({ state: 'detached' });
  }

  card(name: string): Locator {
    return this.cards.filter({ has: this.page.getByText(name, { exact: true }) });
  }

  cardRole(name: string): Locator {
    return this.card(name).locator('.staff-card-role');
  }

  avatar(name: string): Locator {
    return this.card(name).locator('.staff-avatar');
  }

  /** The element carrying the ring's tooltip. */
  ring(name: string): Locator {
    return this.card(name).locator('[title]');
  }

  ringFill(name: string): Locator {
    return this.card(name).locator('circle.staff-ring-fill');
  }

  bar(name: string, bar: Bar): Locator {
    return this.card(name).locator('.staff-bar').filter({ hasText: bar });
  }

  barLabel(name: string, bar: Bar): Locator {
    return this.bar(name, bar).locator('.staff-bar-label > span').first();
  }

  barValue(name: string, bar: Bar): Locator {
    return this.bar(name, bar).locator('.staff-bar-value');
  }

  barFill(name: string, bar: Bar): Locator {
    return this.bar(name, bar).getByRole('progressbar').locator('span');
  }

  yearLine(name: string): Locator {
    return this.card(name).locator('.staff-year-line');
  }

  /** One coloured piece of the per-year line, such as " ✓". */
  yearLinePart(name: string, text: string): Locator {
    return this.yearLine(name).getByText(text, { exact: true });
  }

  async addStaff(name: string, email: string, role?: string): Promise<void> {
    await this.addButton.click();
    await this.fillStaffForm({ name, email, role });
    await this.staffForm.getByRole('button', { name: 'Save staff' }).click();
    await this.staffForm.waitFor({ state: 'detached' });
  }

  async fillStaffForm(values: { name?: string; email?: string; role?: string | undefined }): Promise<void> {
    if (values.name !== undefined) await this.staffForm.getByLabel('Name').fill(values.name);
    if (values.role !== undefined) await this.staffForm.getByLabel('Role').selectOption(values.role);
    if (values.email !== undefined) await this.staffForm.getByLabel('Email').fill(values.email);
  }

  // Detail panel of the selected person

  /** The armed delete goes on to say what goes with the person: match it by a pattern. */
  detailAction(name: '+ Log CPE' | 'Edit profile' | 'Delete' | RegExp): Locator {
    return this.detail.getByRole('button', { name, exact: true });
  }

  get separationField(): Locator {
    return this.detail.getByLabel('Separation date');
  }

  /** Types a separation date and leaves the field, which commits it. */
  async setSeparation(text: string): Promise<void> {
    await this.separationField.fill(text);
    await this.separationField.blur();
  }

  async fillCpeForm(values: CpeEntryInput): Promise<void> {
    const form = this.cpeForm;
    if (values.date !== undefined) await form.getByLabel('Date').fill(values.date);
    if (values.hours !== undefined) await form.getByLabel('Hours').fill(values.hours);
    if (values.category !== undefined) await form.getByLabel('Category').selectOption(values.category);
    if (values.topic !== undefined) await form.getByLabel('Topic').fill(values.topic);
    if (values.provider !== undefined) await form.getByLabel('Provider (optional)').fill(values.provider);
    if (values.notes !== undefined) await form.getByLabel('Notes (optional)').fill(values.notes);
  }

  async logCpe(values: CpeEntryInput): Promise<void> {
    await this.detailAction('+ Log CPE').click();
    await this.fillCpeForm(values);
    await this.cpeForm.getByRole('button', { name: 'Save CPE' }).click();
    await this.cpeForm.waitFor({ state: 'detached' });
  }

  /** The entries' own rows, without the row of files under each. */
  get entryRows(): Locator {
    return this.detail.getByRole('table').locator('tr.staff-cpe-entry');
  }

  entryRow(topic: string): Locator {
    return this.entryRows.filter({ hasText: topic });
  }

  async editEntry(topic: string, values: CpeEntryInput): Promise<void> {
    await this.entryRow(topic).getByRole('button', { name: 'Edit' }).click();
    await this.fillCpeForm(values);
    await this.cpeForm.getByRole('button', { name: 'Save changes' }).click();
    await this.cpeForm.waitFor({ state: 'detached' });
  }

  async deleteEntry(topic: string): Promise<void> {
    const row = this.entryRow(topic);
    await row.getByRole('button', { name: 'Delete entry' }).click();
    await row.getByRole('button', { name: 'Delete?' }).click();
    await row.waitFor({ state: 'detached' });
  }

  async deleteSelectedPerson(): Promise<void> {
    await this.detailAction('Delete').click();
    await this.detailAction(/^Delete \+ CPE history\?/).click();
  }

  /** Chooses a CSV file through the import button's file chooser. */
  async importCsv(name: string, text: string): Promise<void> {
    const chooser = this.page.waitForEvent('filechooser');
    await this.importButton.click();
    await (await chooser).setFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(text, 'utf8') });
  }
}
