// The settings operations, each case written once: a table of cases run
// against both clients, and, for the database alone, the text it stores and
// how it reads stored text it did not write.
import { describe, expect, it } from 'vitest';
import { clientKinds, contractTargets, type ClientKind } from '../../tests/contract';
import { startDevhost } from '../../tests/devhost';
import { createSampleStore } from '../preview/sample-organisation';
import type { AppSettings, AppSettingsPatch } from '../records/settings';
import { hostCommands } from '../host-commands';

const targets = contractTargets();

// A new database has no settings rows, so every key reads as its default; the
// preview starts from its sample organisation's name and head.
const startingSettings: Record<ClientKind, AppSettings> = {
  database: { organizationName: '', organizationHead: '', updateCheckOptIn: false, themePreference: 'system' },
  preview: createSampleStore().settings,
};

describe.each(clientKinds)('settings on the %s client', (kind: ClientKind) => {
  it('starts from the settings of its kind', async () => {
    if (kind === 'preview') {
      expect(await targets.client(kind).getSettings()).toEqual(startingSettings[kind]);
      return;
    }
    // The file's database has seen other cases' writes: a new database of its own.
    const fresh = await startDevhost();
    try {
      fresh.install();
      expect(await targets.client(kind).getSettings()).toEqual(startingSettings[kind]);
    } finally {
      targets.host().install();
      await fresh.stop();
    }
  });

  it.each<[string, AppSettingsPatch]>([
    ['the organisation name', { organizationName: 'Harwick County Auditor’s Office' }],
    ['the head', { organizationHead: 'R. Osei, Auditor-Controller' }],
    ['the theme', { themePreference: 'dark' }],
    ['an unexpected theme text, kept as it is', { themePreference: 'sepia' }],
    ['a text with outer spaces and typography, unchanged', { organizationName: '  O’Brien & Co — “Audit”  ' }],
    ['an empty text, kept empty', { organizationHead: '' }],
    ['two fields at once', { organizationHead: 'Dana Whitcombe', themePreference: 'light' }],
    ['a field given as undefined, which is left out', { organizationName: undefined, themePreference: 'system' }],
  ])('upserts %s and leaves the other fields', async (_, patch) => {
    const client = targets.client(kind);
    const before = await client.getSettings();
    const given = Object.fromEntries(Object.entries(patch).filter(([, value]) => value !== undefined));

    const returned = await client.updateSettings(patch);

    expect(returned).toEqual({ ...before, ...given });
    expect(await client.getSettings()).toEqual(returned);
  });

  it('turns the update-check opt-in on and off, reading back each value', async () => {
    const client = targets.client(kind);
    for (const value of [true, false, true, false]) {
      expect((await client.updateSettings({ updateCheckOptIn: value })).updateCheckOptIn).toBe(value);
      expect((await client.getSettings()).updateCheckOptIn).toBe(value);
    }
  });

  it('returns the current settings for an empty patch and changes nothing', async () => {
    const client = targets.client(kind);
    await client.updateSettings({ organizationName: 'Before the empty patch', updateCheckOptIn: true });
    const before = await client.getSettings();

    expect(await client.updateSettings({})).toEqual(before);
    expect(await client.getSettings()).toEqual(before);
  });

  it('ignores keys that are not settings, the finding sequence included', async () => {
    const client = targets.client(kind);
    const before = await client.getSettings();
    const patch = { organizationName: 'Only this changes', finding_seq: '99', colour: 'red' } as AppSettingsPatch;

    const returned = await client.updateSettings(patch);

    expect(returned).toEqual({ ...before, organizationName: 'Only this changes' });
    expect(Object.keys(await client.getSettings()).sort()).toEqual(Object.keys(before).sort());
  });

  it('refuses a null value and keeps the stored one', async () => {
    // The type forbids it, and a setting has no empty state to clear to.
    const client = targets.client(kind);
    await client.updateSettings({ organizationName: 'Not to be cleared' });
    const before = await client.getSettings();

    await expect(client.updateSettings({ organizationName: null } as unknown as AppSettingsPatch)).rejects.toThrow();
    expect(await client.getSettings()).toEqual(before);
  });

  it('hands out copies: changing a result changes nothing stored', async () => {
    const client = targets.client(kind);
    const updated = await client.updateSettings({ organizationHead: 'Kept head' });
    const read = await client.getSettings();
    const stored = { ...read };
    read.organizationName = 'changed by the page';
    updated.organizationHead = 'changed by the page';
    updated.updateCheckOptIn = !updated.updateCheckOptIn;

    expect(await client.getSettings()).toEqual(stored);
  });

  // The database keeps settings for the next run; the preview loses them on reload.
  const afterRestart: Record<ClientKind, (changed: AppSettings) => AppSettings> = {
    database: (changed) => changed,
    preview: () => createSampleStore().settings,
  };
  it('shows a new client the kept settings (database) or the sample again (preview)', async () => {
    const changed = await targets.client(kind).updateSettings({ organizationHead: 'Changed before the restart' });
    expect(await targets.client(kind).getSettings()).toEqual(afterRestart[kind](changed));
  });
});

describe('settings stored in the database', () => {
  const DB = 'sqlite:tarnwick.db';
  const settings = () => targets.client('database');
  const rawSelect = async (query: string) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    return (await targets.host().invoke(hostCommands.select, { db: DB, query, values: [] })) as Record<string, unknown>[];
  };
  const rawExecute = async (query: string, values: unknown[] = []) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
  };

  it('gives defaults for keys that are missing', async () => {
    await rawExecute('DELETE FROM app_setting');
    expect(await settings().getSettings()).toEqual(startingSettings.database);
  });

  it.each([
    ['true', true],
    ['TRUE', false],
    ['1', false],
    ['yes', false],
    ['false', false],
    ['', false],
  ])('reads a stored opt-in of %j as %s', async (stored, expected) => {
    await rawExecute(
      "INSERT INTO app_setting (key, value) VALUES ('updateCheckOptIn', $1) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      [stored],
    );
    expect((await settings().getSettings()).updateCheckOptIn).toBe(expected);
  });

  it('upserts only the fields given, stores booleans as text and leaves other keys alone', async () => {
    await rawExecute('DELETE FROM app_setting');
    await rawExecute("INSERT INTO app_setting (key, value) VALUES ('finding_seq', '7'), ('unknownKey', 'kept')");
    await settings().updateSettings({ organizationName: 'County Auditor', updateCheckOptIn: true });
    await settings().updateSettings({ updateCheckOptIn: false, themePreference: 'dark' });
    expect(await rawSelect('SELECT key, value FROM app_setting ORDER BY key')).toEqual([
      { key: 'finding_seq', value: '7' },
      { key: 'organizationName', value: 'County Auditor' },
      { key: 'themePreference', value: 'dark' },
      { key: 'unknownKey', value: 'kept' },
      { key: 'updateCheckOptIn', value: 'false' },
    ]);
  });

  it('writes no row for an empty patch', async () => {
    await rawExecute('DELETE FROM app_setting');
    await rawExecute("INSERT INTO app_setting (key, value) VALUES ('organizationName', 'County Auditor')");
    const before = await rawSelect('SELECT key, value FROM app_setting ORDER BY key');
    await settings().updateSettings({});
    expect(await rawSelect('SELECT key, value FROM app_setting ORDER BY key')).toEqual(before);
  });
});
