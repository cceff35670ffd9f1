import type { Locator, Page } from '@playwright/test';

/** The question the window asks before dropping typing not yet saved. */
export class DiscardQuestionModel {
  readonly dialog: Locator;
  readonly discard: Locator;
  readonly keepWriting: Locator;

  constructor(readonly page: Page) {
    this.dialog = page.getByRole('alertdialog');
    this.discard = this.dialog.getByRole('button', { name: 'Discard', exact: true });
    this.keepWriting = this.dialog.getByRole('button', { name: 'Keep writing', exact: true });
  }
}
