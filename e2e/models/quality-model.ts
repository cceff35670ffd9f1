import type { Locator, Page } from '@playwright/test';
import type { ShellModel } from './shell-model';

/** The Risk Assessment page as a user meets it. */
export class QualityModel {
  readonly page: Page;
  readonly main: Locator;
  readonly addObjectiveButton: Locator;
  readonly addMissingButton: Locator;
  readonly loading: Locator;
  readonly readFailure: Locator;
  readonly seedSuccess: Locator;
  readonly errorLines: Locator;
  readonly emptyCard: Locator;
  readonly newObjectiveForm: Locator;
  readonly editObjectiveForm: Locator;
  readonly objectives: Locator;
  readonly groupLabels: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.addObjectiveButton = this.main.getByRole('button', { name: '+ Add quality objective', exact: true });
    this.addMissingButton = this.main.getByRole('button', { name: /^Add missing GAGAS objectives|^Adding…$/ });
    this.loading = this.main.getByText('Loading…', { exact: true });
    this.readFailure = this.main.getByText(/^Couldn’t read the register/);
    this.seedSuccess = this.main.getByRole('status');
    this.errorLines = this.main.locator('.quality-page > .orv-error-line');
    this.emptyCard = this.main.getByRole('region', { name: 'Start your quality-management register' });
    this.newObjectiveForm = this.main.getByRole('form', { name: 'New quality objective' });
    this.editObjectiveForm = this.main.getByRole('form', { name: 'Edit quality objective' });
    this.objectives = this.main.locator('section.quality-objective');
    this.groupLabels = this.main.locator('.orv-sqm-group-label');
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.goTo('Risk Assessment');
    await this.loading.waitFor({ state: 'detached' });
  }

  objective(text: string): Locator {
    return this.main.getByRole('region', { name: text, exact: true });
  }

  group(label: string): Locator {
    return this.main.getByRole('region', { name: label, exact: true });
  }

  risk(description: string): Locator {
    return this.main.getByRole('group', { name: description, exact: true });
  }

  async addObjective(component: string, text: string): Promise<void> {
    await this.addObjectiveButton.click();
    await this.newObjectiveForm.getByLabel('SQM component').selectOption({ label: component });
    await this.newObjectiveForm.getByLabel('Objective').fill(text);
    await this.newObjectiveForm.getByRole('button', { name: 'Save objective' }).click();
    await this.newObjectiveForm.waitFor({ state: 'detached' });
  }

  async addRisk(objective: string, risk: { description: string; likelihood?: string; impact?: string }): Promise<void> {
    const card = this.objective(objective);
    await card.getByRole('button', { name: '+ Add risk' }).click();
    const form = card.getByRole('form', { name: 'New risk' });
    await form.getByLabel('Risk').fill(risk.description);
    if (risk.likelihood) await form.getByLabel('Likelihood').selectOption(risk.likelihood);
    if (risk.impact) await form.getByLabel('Impact').selectOption(risk.impact);
    await form.getByRole('button', { name: 'Save risk' }).click();
    await form.waitFor({ state: 'detached' });
  }

  async addResponse(risk: string, description: string): Promise<void> {
    const card = this.risk(risk);
    await card.getByRole('button', { name: '+ Add response' }).click();
    const form = card.getByRole('form', { name: 'New response' });
    await form.getByRole('textbox', { name: 'Response' }).fill(description);
    await form.getByRole('button', { name: 'Save response' }).click();
    await form.waitFor({ state: 'detached' });
  }
}
