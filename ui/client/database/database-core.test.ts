// The client core against the real bridge: the shared lazy open and its retry.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { describe, expect, it } from 'vitest';
import { startDevhost, type RunningDevhost } from '../../tests/devhost';
import { useDevhost } from '../../tests/use-devhost';
import { sql, sqlBridge } from '../host';
import { Database, type SqlBridge } from './database';
import { settingsOperations } from './settings-operations';
import { hostCommands } from '../host-commands';

// Installs the host object the counting bridge reaches through.
useDevhost();

/** A bridge to `target` (the file's host by default), counting its loads. */
function countingBridge(target?: RunningDevhost): SqlBridge & { loads: number } {
  const own: SqlBridge | undefined = target && sqlBridge(target.invoke);
  const bridge = own ?? sql;
  return {
    loads: 0,
    load(db) {
      this.loads += 1;
      return bridge.load(db);
    },
    execute: bridge.execute,
    select: bridge.select,
    transaction: bridge.transaction,
  };
}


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
    expect(bridge.loads).toBe(1);
    // Each of the twenty read the settings through that one open, as a later operation reads them.
    const later = await settings.getSettings();
    expect(bridge.loads).toBe(1);
    expect(later).toMatchObject({ themePreference: 'system' });
    for (const result of results) expect(result).toEqual(later);
  });
});
