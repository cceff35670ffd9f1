import type { Locator, Page } from '@playwright/test';

/** A record's attached files as a user meets them, on whichever page the record is. */
export class AttachmentsModel {
  readonly page: Page;
  readonly main: Locator;

  constructor(page: Page) {
    this.page = page;
    this.main = page.getByRole('main');
  }

  /** The "Attach file" button of the record called so in its labels. */
  attachButton(record: string): Locator {
    return this.main.getByRole('button', { name: `Attach file to ${record}`, exact: true });
  }

  /** The hidden file input the button opens the system's chooser for. */
  input(record: string): Locator {
    return this.main.locator(`input[type="file"][aria-label=${JSON.stringify(`Files to attach to ${record}`)}]`);
  }

  list(record: string): Locator {
    return this.main.getByRole('list', { name: `Files attached to ${record}`, exact: true });
  }

  /** One listed file's line. */
  item(record: string, fileName: string): Locator {
    return this.list(record).getByRole('listitem').filter({ has: this.page.getByRole('button', { name: `Open ${fileName}`, exact: true }) });
  }

  /** The names listed under the record, in order. */
  names(record: string): Locator {
    return this.list(record).getByRole('button', { name: /^Open / });
  }

  open(record: string, fileName: string): Locator {
    return this.item(record, fileName).getByRole('button', { name: `Open ${fileName}`, exact: true });
  }

  saveCopy(record: string, fileName: string): Locator {
    return this.item(record, fileName).getByRole('button', { name: `Save a copy of ${fileName}`, exact: true });
  }

  /** Both steps of the remove: the button, then its confirmation. */
  async remove(record: string, fileName: string): Promise<void> {
    const item = this.item(record, fileName);
    await item.getByRole('button', { name: `Remove file ${fileName}`, exact: true }).click();
    await item.getByRole('button', { name: 'Remove file?', exact: true }).click();
  }

  /** The error line under the record's files. */
  error(record: string): Locator {
    return this.attachButton(record).locator('xpath=ancestor::div[contains(@class,"orv-attachments")][1]').locator('.orv-attachment-error');
  }

  /** Files attached through the chooser: the page's own input, as the chooser fills it. */
  async attach(record: string, files: { name: string; mimeType: string; buffer: Buffer }[] | string): Promise<void> {
    await this.input(record).setInputFiles(files);
  }
}
