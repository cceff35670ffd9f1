// Saves that must reach the database in the order the user made them: a text
// area that saves when it loses focus, and the click that took the focus.
import { useCallback, useRef, useState } from 'react';
import { messageOf } from './notices';

export interface SaveQueue {
  /** Runs the save after every earlier one has finished; never rejects. */
  enqueue: (save: () => Promise<void>) => Promise<void>;
  /** True while a save runs or waits. */
  busy: boolean;
  /** "Save failed: …" of the last save, cleared by the next one that succeeds. */
  error: string | null;
}


export function useSaveQueue(): SaveQueue {
  const tail = useRef<Promise<void>>(Promise.resolve());
  const pending = useRef(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const enqueue = useCallback((save: () => Promise<void>) => {
    pending.current += 1;
    setBusy(true);
    const run = tail.current.then(async () => {
      try {
        await save();
        setError(null);
      } catch (failure) {
        setError(`Save failed: ${messageOf(failure)}`);
      } finally {
        pending.current -= 1;
        if (pending.current === 0) setBusy(false);
      }
    });
    tail.current = run;
    return run;
  }, []);

  return { enqueue, busy, error };
}
