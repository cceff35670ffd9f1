// Finds the test host built by CMake, so test files can start their own.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export default function setup(): void {
  const built = fileURLToPath(new URL('../../build/src/devhost/tessary-devhost', import.meta.url));
  const path = process.env.TESSARY_DEVHOST ?? built;
  if (!existsSync(path)) {
    throw new Error(`tessary-devhost not found at ${path}: run "make build" first (or set TESSARY_DEVHOST)`);
  }
  process.env.TESSARY_DEVHOST = path;
}
