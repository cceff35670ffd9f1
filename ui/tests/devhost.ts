// Starts the real C++ test host on a fresh data directory and installs its
// host object, so the interface's code runs against the real bridge and a
// real SQLite file.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import type { HostCommand } from '../client/host-commands';

export interface RunningDevhost {
  url: string;
  token: string;
  dataDir: string;
  /** Calls one host command directly, as the page's host object would. */
  invoke(command: HostCommand, args?: Record<string, unknown>): Promise<unknown>;
  /** What the page asked the opener for; the test host records it and opens nothing. */
  opened(): Promise<OpenerRecord>;
  /** Makes `globalThis.__TESSARY_HOST__` talk to this host (the in-host case). */
  install(): void;
  uninstall(): void;
  stop(): Promise<void>;
}

const HOST_OBJECT = '__TESSARY_HOST__';

/** Addresses opened, folders revealed, and files (an attachment's temporary copy) opened with their program. */
export interface OpenerRecord {
  opened: string[];
  revealed: string[];
  files: string[];
}

export interface DevhostOptions {
  /** A data folder of the caller's, kept when the host stops: to start again on the same files. */
  dataDir?: string;
  /** The system the interface is told it runs on; the host's own when absent. */
  platform?: 'linux' | 'windows';
}

export async function startDevhost(options: DevhostOptions = {}): Promise<RunningDevhost> {
  const executable = process.env.TESSARY_DEVHOST;
  if (!executable) throw new Error('TESSARY_DEVHOST is not set (global setup did not run)');
  const root = options.dataDir === undefined ? mkdtempSync(join(tmpdir(), 'tessary-ui-test-')) : null;
  const dataDir = options.dataDir ?? join(root!, 'data');
  const args = ['--data-dir', dataDir, ...(options.platform ? ['--platform', options.platform] : [])];
  const child: ChildProcess = spawn(executable, args, { stdio: ['ignore', 'pipe', 'inherit'] });

  const line = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (text) => resolve(text));
    child.once('exit', (code) => reject(new Error(`tessary-devhost exited with ${code}`)));
  });
  const match = /^listening (http:\/\/127\.0\.0\.1:\d+) token ([0-9a-f]+)$/.exec(line);
  if (!match) throw new Error(`unexpected first line from tessary-devhost: ${line}`);
  const [, url, token] = match as unknown as [string, string, string];

  const invoke = async (command: HostCommand, args: Record<string, unknown> = {}): Promise<unknown> => {
    const response = await fetch(`${url}/ipc`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ cmd: command, args }),
    });
    const reply = (await response.json()) as { ok?: unknown; error?: string };
    if ('error' in reply) throw reply.error;
    return reply.ok;
  };

  return {
    url,
    token,
    dataDir,
    invoke,
    async opened() {
      const response = await fetch(`${url}/test/opened`, { headers: { Authorization: `Bearer ${token}` } });
      const reply = (await response.json()) as { ok?: OpenerRecord; error?: string };
      if (!reply.ok) throw new Error(reply.error ?? 'no record of opened addresses');
      return reply.ok;
    },
    install() {
      Object.defineProperty(globalThis, HOST_OBJECT, { value: { invoke }, configurable: true, writable: true });
    },
    uninstall() {
      delete (globalThis as Record<string, unknown>)[HOST_OBJECT];
    },
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      if (root !== null) rmSync(root, { recursive: true, force: true });
    },
  };
}
