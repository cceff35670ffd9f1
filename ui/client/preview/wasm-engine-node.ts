// The WebAssembly SQLite for tests under Node: sql.js finds its .wasm file beside itself.
import initSqlJs from 'sql.js';
import { sqlJsEngine, type Engine } from './wasm-engine';

export async function nodeEngine(): Promise<Engine> {
  return sqlJsEngine(await initSqlJs());
}
