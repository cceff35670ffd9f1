// The Windows program under Wine, for the browser tests: a Wine prefix of the
// run's own, and tessary.exe started with --print-url, whose one-time address
// Debian's Chromium (the engine of Edge) then opens.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const WINDOWS_PROGRAM =
  process.env.TESSARY_WINDOWS_EXE ?? fileURLToPath(new URL('../../build-windows/tessary.exe', import.meta.url));
export const WINDOWS_INSTALLER =
  process.env.TESSARY_WINDOWS_INSTALLER ??
  fileURLToPath(new URL('../../build-windows/brellwick-tessary-1.8.0-setup.exe', import.meta.url));

export interface WinePrefix {
  /** The prefix folder (WINEPREFIX). */
  dir: string;
  /** The environment Wine programs run in: this prefix, and a home of its own (Wine links Desktop there). */
  env: NodeJS.ProcessEnv;
  /** The Windows user's profile folder, C:\users\NAME, as a Linux path. */
  profile: string;
  /** %APPDATA%\com.brellwick.localedition, as a Linux path. */
  dataDir: string;
}

/** Makes a fresh Wine prefix; takes about ten seconds. */
export async function createPrefix(): Promise<WinePrefix> {
  const root = mkdtempSync(join(tmpdir(), 'tessary-wine-'));
  const dir = join(root, 'prefix');
  const env = {
    ...process.env,
    WINEPREFIX: dir,
    HOME: join(root, 'home'),
    WINEDEBUG: '-all',
    WINEDLLOVERRIDES: 'mscoree,mshtml,winemenubuilder.exe=',
  };
  await run('mkdir', ['-p', env.HOME]);
  await run('wine', ['wineboot', '--init'], { env });
  await waitForWine(env);
  const profile = join(dir, 'drive_c', 'users', userInfo().username);
  return { dir, env, profile, dataDir: join(profile, 'AppData', 'Roaming', 'com.brellwick.localedition') };
}

/** Waits until every program of the prefix has ended. */
export async function waitForWine(env: NodeJS.ProcessEnv): Promise<void> {
  await run('wineserver', ['-w'], { env });
}

/** Runs a Windows program to its end; resolves with what it printed. */
export async function runWindows(prefix: WinePrefix, program: string, args: string[]): Promise<string> {
  const { stdout } = await run('wine', [program, ...args], { env: prefix.env });
  return stdout;
}

export interface RunningApp {
  /** The one-time address that lets a browser in. */
  launchUrl: string;
  /** http://127.0.0.1:PORT */
  origin: string;
  port: number;
  /** Resolves with the exit code when the program ends. */
  exited: Promise<number | null>;
  /** What the program wrote on standard error so far. */
  errors(): string;
  /** Ends the program at once if it still runs. */
  kill(): Promise<void>;
}

export async function startApp(prefix: WinePrefix, program = WINDOWS_PROGRAM): Promise<RunningApp> {
  const child: ChildProcess = spawn('wine', [program, '--print-url'], {
    env: prefix.env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
  const line = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (text) => resolve(text));
    void exited.then((code) => reject(new Error(`tessary.exe exited with ${code} before printing its address: ${stderr}`)));
  });
  const match = /^open (http:\/\/127\.0\.0\.1:(\d+))\/launch\/[0-9a-f]{64}$/.exec(line.trim());
  if (!match) throw new Error(`unexpected first line from tessary.exe: ${line}`);
  return {
    launchUrl: line.trim().slice('open '.length),
    origin: match[1]!,
    port: Number(match[2]),
    exited,
    errors: () => stderr,
    async kill() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGKILL');
        await exited;
      }
    },
  };
}
