import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

export interface MemberEntry {
  name?: string;
  role?: string;
  termStart?: string;
  termEnd?: string;
  note?: string;
}

export interface CommEntry {
  date?: string;
  type?: string;
  method?: string;
  subject?: string;
  note?: string;
}

/** The Audit Committee page as a user meets it. */
export class CommitteeModel {
  readonly page: Page;
  readonly main: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly actionError: Locator;
  readonly roster: Locator;
  readonly log: Locator;
  readonly members: Locator;
  readonly comms: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the committee records/);
    this.actionError = this.main.locator('.committee-action-error');
    this.roster = this.main.getByRole('region', { name: 'Committee roster' });
    this.log = this.main.getByRole('region', { name: /^Communications log — \d+$/ });
    this.members = this.roster.locator('.committee-member');
    this.comms = this.log.locator('.committee-comm');
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Audit Committee');
    await this.loading.waitFor({ state: 'detached' });
  }

  member(name: string): Locator {
    return this.roster.getByRole('group', { name, exact: true });
  }

  comm(subject: string): Locator {
    return this.log.getByRole('group', { name: subject, exact: true });
  }

  form(name: 'Add member' | 'Edit member' | 'Record communication' | 'Edit communication'): Locator {
    return this.main.getByRole('form', { name, exact: true });
  }

  async fillMember(form: Locator, entry: MemberEntry): Promise<void> {
    if (entry.name !== undefined) await form.getByLabel('Name').fill(entry.name);
    if (entry.role !== undefined) await form.getByLabel('Role (optional)').fill(entry.role);
    if (entry.termStart !== undefined) await form.getByLabel('Term start (optional)').fill(entry.termStart);
    if (entry.termEnd !== undefined) await form.getByLabel('Term end (optional)').fill(entry.termEnd);
    if (entry.note !== undefined) await form.getByLabel('Note (optional)').fill(entry.note);
  }

  async fillComm(form: Locator, entry: CommEntry): Promise<void> {
    if (entry.date !== undefined) await form.getByLabel('Date', { exact: true }).fill(entry.date);
    if (entry.type !== undefined) await form.getByLabel('Type').selectOption(entry.type);
    if (entry.method !== undefined) await form.getByLabel('How (optional)').fill(entry.method);
    if (entry.subject !== undefined) await form.getByLabel('What was communicated').fill(entry.subject);
    if (entry.note !== undefined) await form.getByLabel('Note (optional)').fill(entry.note);
  }

  async addMember(entry: MemberEntry): Promise<void> {
    await this.roster.getByRole('button', { name: '+ Add member' }).click();
    const form = this.form('Add member');
    await this.fillMember(form, entry);
    await form.getByRole('button', { name: 'Save', exact: true }).click();
    await form.waitFor({ state: 'detached' });
  }

  async recordComm(entry: CommEntry): Promise<void> {
    await this.log.getByRole('button', { name: '+ Record communication' }).click();
    const form = this.form('Record communication');
    await this.fillComm(form, entry);
    await form.getByRole('button', { name: 'Save', exact: true }).click();
    await form.waitFor({ state: 'detached' });
  }

  async remove(entry: Locator, confirmLabel: string): Promise<void> {
    await entry.getByRole('button', { name: 'Remove', exact: true }).click();
    await entry.getByRole('button', { name: confirmLabel, exact: true }).click();
  }
}
