import { describe, expect, it } from 'vitest';
import { isNetworkPath, networkDataFolder } from './network-share';

describe('network-share test', () => {
  it.each([
    ['\\\\server\\share\\com.brellwick.localedition', true],
    ['\\\\SERVER\\Profiles$\\jdoe\\AppData\\Roaming', true],
    ['//server/share', true],
    ['//SERVER', true],
    ['C:\\Users\\jdoe\\AppData\\Roaming\\com.brellwick.localedition', false],
    ['c:/Users/jdoe', false],
    ['/home/jdoe/.local/share/com.brellwick.localedition', false],
    ['\\single\\backslash', false],
    ['/\\mixed', false],
    ['', false],
  ])('%j → %s', (path, network) => {
    expect(isNetworkPath(path)).toBe(network);
  });

  it('names the folder only when it is on a network share', async () => {
    await expect(networkDataFolder(async () => '\\\\server\\share\\app')).resolves.toBe('\\\\server\\share\\app');
    await expect(networkDataFolder(async () => 'C:\\Users\\jdoe\\app')).resolves.toBeNull();
  });

  it.each([
    ['a rejected lookup', () => Promise.reject(new Error('no application data folder'))],
    ['a lookup that throws', () => {
      throw new Error('not running inside the application host');
    }],
    ['a lookup answering something other than text', () => Promise.resolve(null as unknown as string)],
  ])('shows nothing after %s', async (_case, lookup) => {
    await expect(networkDataFolder(lookup)).resolves.toBeNull();
  });
});
