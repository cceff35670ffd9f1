// A fresh test host per test: its own data folder, so no test sees another's records.
import { fileURLToPath } from 'node:url';
import { test as base } from '@playwright/test';
import { startDevhost, type RunningDevhost } from '../ui/tests/devhost';
import { ShellModel } from './models/shell-model';
import { hostCommands } from '../ui/client/host-commands';

process.env.TESSARY_DEVHOST ??= fileURLToPath(new URL('../build/src/devhost/tessary-devhost', import.meta.url));

export const DATABASE = 'sqlite:tarnwick.db';

export interface Fixtures {
  devhost: RunningDevhost;
  shell: ShellModel;
}

export const test = base.extend<Fixtures>({
  // eslint-disable-next-line no-empty-pattern
  devhost: async ({}, use) => {
    const host = await startDevhost();
    try {
      await use(host);
    } finally {
      await host.stop();
    }
  },
  shell: async ({ page, devhost }, use) => {
    await use(new ShellModel(page, devhost.url));
  },
});

export { expect } from '@playwright/test';

/** Reads one stored setting straight from the database file, as the host sees it. */
export async function storedSetting(devhost: RunningDevhost, key: string): Promise<string | null> {
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  const rows = (await devhost.invoke(hostCommands.select, {
    db: DATABASE,
    query: 'SELECT value FROM app_setting WHERE key = $1',
    values: [key],
  })) as Array<{ value: string }>;
  return rows[0]?.value ?? null;
}

export async function storeSetting(devhost: RunningDevhost, key: string, value: string): Promise<void> {
  await devhost.invoke(hostCommands.loadDatabase, { db: DATABASE });
  await devhost.invoke(hostCommands.execute, {
    db: DATABASE,
    query: 'INSERT INTO app_setting (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value',
    values: [key, value],
  });
}
