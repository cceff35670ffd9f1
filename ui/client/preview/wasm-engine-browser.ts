// The WebAssembly SQLite in a browser: the .wasm file is one of the build's
// assets, fetched from beside the page.
import initSqlJs from 'sql.js';
import wasmUrl from 'sql.js/dist/sql-wasm-browser.wasm?url';
import { sqlJsEngine, type Engine } from './wasm-engine';

export async function browserEngine(): Promise<Engine> {
  return sqlJsEngine(await initSqlJs({ locateFile: () => wasmUrl }));
}
