// A stand-in for the test host whose database commands are answered by the
// WebAssembly bridge, in the host's own wire form (a failure is the bare error
// text, as the test host's invoke throws it); every other command still goes
// to the real test host. Installed as the host object, it makes the
// DatabaseClient run on the WebAssembly SQLite with nothing else changed.
import { hostCommands, type HostCommand } from '../client/host-commands';
import type { SqlValue, TransactionStatement } from '../client/host';
import { createWasmBridge } from '../client/preview/wasm-bridge';
import { nodeEngine } from '../client/preview/wasm-engine-node';
import type { RunningDevhost } from './devhost';

const HOST_OBJECT = '__TESSARY_HOST__';

export function withWasmDatabase(host: RunningDevhost): RunningDevhost {
  const bridge = createWasmBridge(nodeEngine());
  const answer = async (command: HostCommand, args: Record<string, unknown>): Promise<unknown> => {
    const db = args.db as string;
    const values = args.values as SqlValue[];
    switch (command) {
      case hostCommands.loadDatabase:
        return bridge.load(db);
      case hostCommands.execute: {
        const { rowsAffected, lastInsertId } = await bridge.execute(db, args.query as string, values);
        return [rowsAffected, lastInsertId];
      }
      case hostCommands.select:
        return bridge.select(db, args.query as string, values);
      case hostCommands.transaction: {
        const outcome = await bridge.transaction(db, args.statements as TransactionStatement[]);
        if (!outcome.committed) return outcome;
        return { committed: true, results: outcome.results.map((r) => [r.rowsAffected, r.lastInsertId]) };
      }
      default:
        return host.invoke(command, args);
    }
  };
  const invoke = async (command: HostCommand, args: Record<string, unknown> = {}): Promise<unknown> => {
    try {
      return await answer(command, args);
    } catch (failure) {
      throw failure instanceof Error ? failure.message : failure;
    }
  };
  return {
    get url() {
      return host.url;
    },
    get token() {
      return host.token;
    },
    get dataDir() {
      return host.dataDir;
    },
    invoke,
    opened: () => host.opened(),
    install() {
      Object.defineProperty(globalThis, HOST_OBJECT, { value: { invoke }, configurable: true, writable: true });
    },
    uninstall: () => host.uninstall(),
    stop: () => host.stop(),
  };
}
