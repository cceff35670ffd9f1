// A page's records: loaded together, reloaded after every write, and only the
// newest load may land, so a slow older one never brings back stale rows.
import { useCallback, useEffect, useRef, useState } from 'react';

export interface PageData<T> {
  /** Null until the first load ends. */
  data: T | null;
  /** The last load failed; `data` then holds what `empty` gives. */
  readFailed: boolean;
  /**
   * The stored records are what is shown: a load landed and the last one did not fail.
   * An empty page's first-record actions (a starter pack, a new evaluation) wait for it,
   * since after a failed read the records may well exist and would be made twice.
   */
  recordsRead: boolean;
  /** Never rejects: a failed load sets `readFailed`. */
  reload: () => Promise<void>;
  /**
   * Changes the loaded records in place after a write that returned its
   * record, with no read: the page redraws only what changed. A load already
   * running when the change is made gets it too when it lands.
   */
  update: (change: (data: T) => T) => void;
}

export interface PageDataOptions<T> {
  /** What the page shows after a failed load. */
  empty: () => T;
  /** Called with each load that lands, before it is shown. */
  onLanded?: (data: T) => void;
}

export function usePageData<T>(load: () => Promise<T>, { empty, onLanded }: PageDataOptions<T>): PageData<T> {
  const [data, setData] = useState<T | null>(null);
  const [readFailed, setReadFailed] = useState(false);
  const latest = useRef(0);
  // Changes made since a load began, by the ticket of the newest load then.
  const changes = useRef<{ ticket: number; change: (data: T) => T }[]>([]);
  // The callbacks of the latest render, without making `reload` change with them.
  const hooks = useRef({ load, empty, onLanded });
  hooks.current = { load, empty, onLanded };

  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    try {
      const read = await hooks.current.load();
      if (ticket !== latest.current) return;
      // A change made while this load ran may be missing from what it read.
      changes.current = changes.current.filter((made) => made.ticket >= ticket);
      const loaded = changes.current.reduce<T>((current, made) => made.change(current), read);
      changes.current = [];
      hooks.current.onLanded?.(loaded);
      setData(loaded);
      setReadFailed(false);
    } catch {
      if (ticket !== latest.current) return;
      setData(hooks.current.empty());
      setReadFailed(true);
    }
  }, []);

  useEffect(() => {
    void reload();
    // Loads still running when the page is left are dropped.
    return () => {
      latest.current += 1;
    };
  }, [reload]);

  const update = useCallback((change: (data: T) => T) => {
    changes.current.push({ ticket: latest.current, change });
    setData((current) => (current === null ? current : change(current)));
  }, []);

  return { data, readFailed, recordsRead: data !== null && !readFailed, reload, update };
}
