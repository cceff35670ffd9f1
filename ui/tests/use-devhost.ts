// The test host's lifecycle inside a Vitest file (Playwright starts its own in e2e/fixtures.ts).
import { afterAll, beforeAll } from 'vitest';
import { startDevhost, type RunningDevhost } from './devhost';
import { hostCommands } from '../client/host-commands';

/**
 * One test host for the calling test file: started (and installed as the
 * host object) before its tests, stopped after them. The returned object
 * stands for that host; with `load`, the database is opened at start.
 */
export function useDevhost(options: { load?: boolean } = {}): RunningDevhost {
  let running: RunningDevhost | undefined;
  const current = (): RunningDevhost => {
    if (!running) throw new Error('the test host has not started');
    return running;
  };
  beforeAll(async () => {
    running = await startDevhost();
    running.install();
    if (options.load) await running.invoke(hostCommands.loadDatabase, { db: 'sqlite:tarnwick.db' });
  });
  afterAll(async () => {
    running?.uninstall();
    await running?.stop();
  });
  return {
    get url() {
      return current().url;
    },
    get token() {
      return current().token;
    },
    get dataDir() {
      return current().dataDir;
    },
    invoke: (command, args) => current().invoke(command, args),
    opened: () => current().opened(),
    install: () => current().install(),
    uninstall: () => current().uninstall(),
    stop: () => current().stop(),
  };
}
