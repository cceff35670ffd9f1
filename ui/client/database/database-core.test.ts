// The client core against the real bridge: the shared lazy open, its retry,
// and the settings store.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { describe, expect, it } from 'vitest';
import { startDevhost, type RunningDevhost } from '../../tests/devhost';
import { useDevhost } from '../../tests/use-devhost';
import { sql } from '../host';
import { Database, type SqlBridge } from './database';
import { settingsOperations } from './settings-operations';
import { hostCommands } from '../host-commands';

const host = useDevhost({ load: true });

/** A bridge to `target` (the file's host by default), counting its loads. */
function countingBridge(target?: RunningDevhost): SqlBridge & { loads: number } {
  const own: SqlBridge | undefined = target && {
    load: async (db) => (await target.invoke(hostCommands.loadDatabase, { db })) as string,
    async execute(db, query, values) {
      const [rowsAffected, lastInsertId] = (await target.invoke(hostCommands.execute, { db, query, values })) as [number, number];
      return { rowsAffected, lastInsertId };
    },
    select: async <Row>(db: string, query: string, values: readonly unknown[]) =>
      (await target.invoke(hostCommands.select, { db, query, values })) as Row[],
  };
  const bridge = own ?? sql;
  return {
    loads: 0,
    load(db) {
      this.loads += 1;
      return bridge.load(db);
    },
    execute: bridge.execute,
    select: bridge.select,
  };
}

const rawSelect = (query: string) =>
  host.invoke(hostCommands.select, { db: 'sqlite:tarnwick.db', query, values: [] }) as Promise<Record<string, unknown>[]>;
const rawExecute = (query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.execute, { db: 'sqlite:tarnwick.db', query, values });

describe('opening the database', () => {
  it('is retried by the next operation after a failed open', async () => {
    // A host of its own, whose data directory does not exist yet: a file in
    // its place makes the real load fail.
    const fresh = await startDevhost();
    try {
      mkdirSync(dirname(fresh.dataDir), { recursive: true });
      writeFileSync(fresh.dataDir, 'not a folder');
      const bridge = countingBridge(fresh);
      const settings = settingsOperations(new Database(bridge));
      await expect(settings.getSettings()).rejects.toThrow("Couldn't create app config dir");
      rmSync(fresh.dataDir);
      await expect(settings.getSettings()).resolves.toMatchObject({ themePreference: 'system' });
      expect(bridge.loads).toBe(2);
    } finally {
      await fresh.stop();
    }
  });

  it('is shared by twenty operations started together', async () => {
    const bridge = countingBridge();
    const settings = settingsOperations(new Database(bridge));
    const results = await Promise.all(Array.from({ length: 20 }, () => settings.getSettings()));
    expect(results).toHaveLength(20);
    expect(bridge.loads).toBe(1);
    await settings.getSettings();
    expect(bridge.loads).toBe(1);
  });
});

describe('settings store', () => {
  const settings = settingsOperations(new Database());

  it('gives defaults for missing keys', async () => {
    await rawExecute('DELETE FROM app_setting');
    expect(await settings.getSettings()).toEqual({
      organizationName: '',
      organizationHead: '',
      updateCheckOptIn: false,
      themePreference: 'system',
    });
  });

  it.each([
    ['true', true],
    ['TRUE', false],
    ['1', false],
    ['yes', false],
    ['false', false],
    ['', false],
  ])('reads a stored opt-in of %j as %s', async (stored, expected) => {
    await rawExecute("INSERT INTO app_setting (key, value) VALUES ('updateCheckOptIn', $1) ON CONFLICT(key) DO UPDATE SET value = excluded.value", [stored]);
    expect((await settings.getSettings()).updateCheckOptIn).toBe(expected);
  });

  it('upserts only the fields given and stores booleans as text', async () => {
    await rawExecute('DELETE FROM app_setting');
    await rawExecute("INSERT INTO app_setting (key, value) VALUES ('finding_seq', '7'), ('unknownKey', 'kept')");
    await settings.updateSettings({ organizationName: 'County Auditor', updateCheckOptIn: true });
    const updated = await settings.updateSettings({ updateCheckOptIn: false, themePreference: 'dark' });
    expect(updated).toEqual({
      organizationName: 'County Auditor',
      organizationHead: '',
      updateCheckOptIn: false,
      themePreference: 'dark',
    });
    expect(await rawSelect('SELECT key, value FROM app_setting ORDER BY key')).toEqual([
      { key: 'finding_seq', value: '7' },
      { key: 'organizationName', value: 'County Auditor' },
      { key: 'themePreference', value: 'dark' },
      { key: 'unknownKey', value: 'kept' },
      { key: 'updateCheckOptIn', value: 'false' },
    ]);
  });

  it('keeps an unexpected stored theme text as it is', async () => {
    await rawExecute(
      "INSERT INTO app_setting (key, value) VALUES ('themePreference', 'sepia') ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    );
    expect((await settings.getSettings()).themePreference).toBe('sepia');
  });

  it('writes nothing for an empty patch', async () => {
    await rawExecute('DELETE FROM app_setting');
    await rawExecute("INSERT INTO app_setting (key, value) VALUES ('organizationName', 'County Auditor')");
    const before = await rawSelect('SELECT key, value FROM app_setting ORDER BY key');
    const result = await settings.updateSettings({});
    expect(await rawSelect('SELECT key, value FROM app_setting ORDER BY key')).toEqual(before);
    expect(result.organizationName).toBe('County Auditor');
  });

  it('stores texts unchanged, empty included', async () => {
    await settings.updateSettings({ organizationHead: '' });
    await settings.updateSettings({ organizationName: '  O’Brien & Co — “Audit”  ' });
    expect(await settings.getSettings()).toMatchObject({
      organizationHead: '',
      organizationName: '  O’Brien & Co — “Audit”  ',
    });
  });
});
