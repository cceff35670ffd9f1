// A card's writes: one at a time, each followed by the page's reload, with
// the card's error line set on failure and cleared by the next success.
import { useState } from 'react';
import { messageOf } from './display';

export interface CardWrites {
  /** Which write runs, by a name the card chooses ("save", "remove"…); null when none. */
  running: string | null;
  error: string | null;
  /** Shows a refusal without writing anything. */
  refuse: (text: string) => void;
  /** True when the write and the reload after it succeeded. */
  run: (name: string, prefix: string, write: () => Promise<unknown>) => Promise<boolean>;
}

export function useCardWrites(reload: () => Promise<void>): CardWrites {
  const [running, setRunning] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const run = async (name: string, prefix: string, write: () => Promise<unknown>) => {
    setRunning(name);
    try {
      await write();
    } catch (failure) {
      setError(`${prefix}: ${messageOf(failure)}`);
      setRunning(null);
      return false;
    }
    setError(null);
    await reload();
    setRunning(null);
    return true;
  };

  return { running, error, refuse: setError, run };
}
