import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

export interface DeficiencyEntry {
  component?: string;
  severity?: string;
  description?: string;
  rootCause?: string;
  action?: string;
}

/** The Annual Evaluation page as a user meets it. */
export class EvaluationModel {
  readonly page: Page;
  readonly main: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly actionError: Locator;
  readonly emptyCard: Locator;
  readonly rows: Locator;
  readonly newButton: Locator;
  readonly deleteDraft: Locator;
  readonly deficiencies: Locator;
  readonly deficiencyForm: Locator;
  readonly signing: Locator;
  readonly signButton: Locator;
  readonly understood: Locator;
  readonly tracking: Locator;
  readonly report: Locator;
  readonly printButton: Locator;
  readonly verifyCard: Locator;
  readonly verifyResults: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the evaluation data/);
    this.actionError = this.main.locator('.eval-action-error');
    this.emptyCard = this.main.getByRole('region', { name: 'No annual evaluation yet' });
    this.rows = this.main.getByRole('list', { name: 'Evaluations' }).getByRole('button');
    this.newButton = this.main.getByRole('button', { name: /^\+ New evaluation for FY\d{4}$/ });
    this.deleteDraft = this.main.getByRole('button', { name: 'Delete draft', exact: true });
    this.deficiencies = this.main.getByRole('region', { name: 'Deficiencies', exact: true });
    this.deficiencyForm = this.main.getByRole('form', { name: 'Record a deficiency' });
    this.signing = this.main.getByRole('region', { name: 'Conclude & sign', exact: true });
    this.signButton = this.signing.getByRole('button', { name: /^(Sign & lock evaluation|Signing…)$/ });
    this.understood = this.signing.getByRole('checkbox');
    this.tracking = this.main.getByRole('region', { name: 'Remediation tracking', exact: true });
    this.report = this.main.locator('#qcreport');
    this.printButton = this.main.getByRole('button', { name: 'Print / Save as PDF', exact: true });
    this.verifyCard = this.main.getByRole('region', { name: 'Verify a printed report', exact: true });
    this.verifyResults = this.verifyCard.getByRole('status', { name: 'Verification' });
  }

  /** Types a digest into the verify card, as read off a printout, and verifies it. */
  async verify(digest: string): Promise<void> {
    await this.verifyCard.getByRole('textbox', { name: 'Content digest (SHA-256)' }).fill(digest);
    await this.verifyCard.getByRole('button', { name: 'Verify', exact: true }).click();
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Annual Evaluation');
    await this.loading.waitFor({ state: 'detached' });
  }

  row(label: string): Locator {
    return this.rows.filter({ has: this.page.locator('.eval-period', { hasText: label }) });
  }

  async addDeficiency(entry: DeficiencyEntry): Promise<void> {
    await this.deficiencies.getByRole('button', { name: '+ Add deficiency' }).click();
    const form = this.deficiencyForm;
    if (entry.component) await form.getByLabel('SQM component').selectOption({ label: entry.component });
    if (entry.severity) await form.getByLabel('Severity').selectOption({ label: entry.severity });
    if (entry.description !== undefined) await form.getByRole('textbox', { name: 'Description' }).fill(entry.description);
    if (entry.rootCause !== undefined) await form.getByRole('textbox', { name: 'Root cause' }).fill(entry.rootCause);
    if (entry.action !== undefined) await form.getByRole('textbox', { name: 'Corrective action (optional)' }).fill(entry.action);
    await form.getByRole('button', { name: 'Save deficiency' }).click();
  }

  /** The deficiency entries of a listing, as their text. */
  listed(root: Locator): Locator {
    return root.locator('.eval-deficiency');
  }

  trackingRow(description: string): Locator {
    return this.tracking.locator('.eval-tracking-row').filter({ hasText: description });
  }

  async fillSigning(values: { conclusion?: string; basis?: string; name?: string; title?: string }): Promise<void> {
    if (values.conclusion) await this.signing.getByRole('radio', { name: new RegExp(`^${values.conclusion}`) }).check();
    if (values.basis !== undefined) await this.signing.getByRole('textbox', { name: 'Basis for the conclusion' }).fill(values.basis);
    if (values.name !== undefined) await this.signing.getByRole('textbox', { name: 'Signed by' }).fill(values.name);
    if (values.title !== undefined) await this.signing.getByRole('textbox', { name: 'Title' }).fill(values.title);
  }
}
