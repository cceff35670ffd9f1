import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

export type ThreatLabel =
  | 'Self-Interest'
  | 'Self-Review'
  | 'Bias'
  | 'Familiarity'
  | 'Undue Influence'
  | 'Management Participation'
  | 'Structural';

/** The Independence & Objectivity page as a user meets it. */
export class IndependenceModel {
  readonly page: Page;
  readonly main: Locator;
  readonly loading: Locator;
  readonly affirmations: Locator;
  readonly noEngagements: Locator;
  readonly blankAffirmation: Locator;
  readonly blankStatement: Locator;

  constructor(readonly shell: ShellModel) {
    const page = shell.page;
    this.page = page;
    this.main = page.getByRole('main');
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.affirmations = this.main.getByRole('region', { name: /^Annual independence affirmations — \d{4}$/ });
    this.noEngagements = this.main.getByText(/^No engagements for \d{4} — add one on the Engagements screen/);
    this.blankAffirmation = this.main.getByRole('region', { name: 'Blank affirmation form' });
    this.blankStatement = this.main.getByRole('region', { name: 'Blank independence statement' });
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Independence & Objectivity');
    await this.loading.waitFor({ state: 'detached' });
  }

  // Affirmations

  affirmationRow(name: string): Locator {
    return this.affirmations.getByRole('listitem').filter({ has: this.page.getByText(name, { exact: true }) });
  }

  get affirmationNames(): Locator {
    return this.affirmations.locator('.indep-row-name');
  }

  get affirmationForm(): Locator {
    return this.affirmations.getByRole('form', { name: /^Record the affirmation of / });
  }

  get affirmationsError(): Locator {
    return this.affirmations.getByRole('alert');
  }

  /** Fills the open record form (affirmation or statement) and saves it. */
  async fillRecordForm(form: Locator, values: { date?: string; note?: string }): Promise<void> {
    if (values.date !== undefined) await form.locator('.orv-date-input').fill(values.date);
    if (values.note !== undefined) await form.getByLabel('Note (optional)').fill(values.note);
    await form.getByRole('button', { name: 'Save', exact: true }).click();
  }

  async removeAffirmation(name: string): Promise<void> {
    const row = this.affirmationRow(name);
    await row.getByRole('button', { name: 'Remove', exact: true }).click();
    await row.getByRole('button', { name: 'Remove this record?', exact: true }).click();
  }

  // Engagements

  engagement(title: string): Locator {
    return this.main.getByRole('region', { name: title, exact: true });
  }

  editor(title: string): Locator {
    return this.engagement(title).getByRole('group', { name: 'Assessment editor' });
  }

  threat(title: string, label: ThreatLabel): Locator {
    return this.editor(title).getByRole('listitem', { name: label, exact: true });
  }

  toggle(title: string, label: ThreatLabel, choice: 'Present' | 'None'): Locator {
    return this.threat(title, label).getByRole('button', { name: choice, exact: true });
  }

  safeguards(title: string, label: ThreatLabel): Locator {
    return this.editor(title).getByLabel(`${label} safeguards`);
  }

  determination(title: string): Locator {
    return this.editor(title).getByLabel('Determination');
  }

  markCompleted(title: string): Locator {
    return this.editor(title).getByRole('button', { name: 'Mark Completed', exact: true });
  }

  editorLink(title: string, name: 'Done' | 'Reopen to reassess'): Locator {
    return this.editor(title).getByRole('button', { name, exact: true });
  }

  // Teams

  team(title: string): Locator {
    return this.engagement(title).getByRole('region', { name: `Engagement team & independence statements — ${title}` });
  }

  teamRow(title: string, name: string): Locator {
    return this.team(title).getByRole('listitem').filter({ has: this.page.getByText(name, { exact: true }) });
  }

  assignForm(title: string): Locator {
    return this.team(title).getByRole('form', { name: 'Assign staff' });
  }

  statementForm(title: string): Locator {
    return this.team(title).getByRole('form', { name: /^Record the statement of / });
  }
}
