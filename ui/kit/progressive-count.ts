// Long lists are drawn a slice at a time: the first screenful at once, the
// rest in slices between frames, so no single task holds up the window.
import { useEffect, useState } from 'react';

export const FIRST_SLICE = 40;
export const NEXT_SLICE = 150;

/**
 * How many of `total` items to draw now. It grows to `total` on its own; a new
 * `resetKey` (another year, another filter) starts again from the first slice,
 * while a reload of the same list keeps what is drawn, so the page never
 * shrinks under the user's scroll position.
 */
export function useProgressiveCount(total: number, resetKey: unknown): number {
  const [drawn, setDrawn] = useState({ key: resetKey, count: FIRST_SLICE });
  const current = Object.is(drawn.key, resetKey) ? drawn.count : FIRST_SLICE;
  if (!Object.is(drawn.key, resetKey)) setDrawn({ key: resetKey, count: FIRST_SLICE });

  useEffect(() => {
    if (current >= total) return;
    const timer = setTimeout(() => setDrawn((state) => ({ key: state.key, count: state.count + NEXT_SLICE })), 0);
    return () => clearTimeout(timer);
  }, [current, total]);

  return Math.min(current, total);
}
