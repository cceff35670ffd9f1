// A check of stored records that a page shows beside them: run when the page
// opens and again on demand (before printing), each time on a fresh read.
import { useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';

export interface FreshCheck<T> {
  /** `initial` until the first check lands; a failed check keeps the last outcome. */
  value: T;
  /** Checks again and has the outcome on screen when it resolves. */
  recheck: () => Promise<void>;
}

export function useFreshCheck<T>(check: () => Promise<T>, initial: T, key: string): FreshCheck<T> {
  const [value, setValue] = useState(initial);
  const latest = useRef(0);
  const current = useRef(check);
  current.current = check;

  const run = useCallback(async (now: boolean) => {
    const ticket = ++latest.current;
    let outcome: T;
    try {
      outcome = await current.current();
    } catch {
      return;
    }
    if (ticket !== latest.current) return;
    // Before printing, the outcome must be in the page the print dialog copies.
    if (now) flushSync(() => setValue(outcome));
    else setValue(outcome);
  }, []);

  useEffect(() => {
    void run(false);
    return () => {
      latest.current += 1;
    };
  }, [run, key]);

  const recheck = useCallback(() => run(true), [run]);
  return { value, recheck };
}
