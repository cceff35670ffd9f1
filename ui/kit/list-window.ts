// Which items of a long list to draw: those in the visible band of the page
// plus a margin either side. Heights are those measured, or an estimate for
// items never drawn; the room of the items left out is kept as padding, so
// the scroll bar and the position on the page stay those of the whole list.

export interface WindowInput {
  count: number;
  /** The item's height with its spacing: measured when it was drawn, else an estimate. */
  heightOf: (index: number) => number;
  /** The visible band, in pixels from the top of the list (negative above it). */
  viewTop: number;
  viewBottom: number;
  /** Drawn beyond the band on either side, in pixels. */
  margin: number;
  /** An item whose neighbours must be drawn too (the one holding keyboard focus), or null. */
  keep: number | null;
}

export interface ListWindow {
  /** The first item drawn, and the one after the last. */
  start: number;
  end: number;
  /** The room of the items above and below the drawn ones. */
  before: number;
  after: number;
}

export function listWindow({ count, heightOf, viewTop, viewBottom, margin, keep }: WindowInput): ListWindow {
  if (count === 0) return { start: 0, end: 0, before: 0, after: 0 };
  const top = viewTop - margin;
  const bottom = viewBottom + margin;
  let start = 0;
  let offset = 0;
  while (start < count - 1 && offset + heightOf(start) <= top) {
    offset += heightOf(start);
    start += 1;
  }
  let end = start + 1;
  let reach = offset + heightOf(start);
  while (end < count && reach < bottom) {
    reach += heightOf(end);
    end += 1;
  }
  // Tab moves focus to the next or previous item, so those must exist; a focus
  // far away (scrolled past with the mouse) does not stretch the window.
  if (keep !== null && keep >= start - 1 && keep <= end) {
    while (start > Math.max(0, keep - 1)) {
      start -= 1;
      offset -= heightOf(start);
    }
    while (end < Math.min(count, keep + 2)) {
      reach += heightOf(end);
      end += 1;
    }
  }
  let after = 0;
  for (let index = end; index < count; index += 1) after += heightOf(index);
  return { start, end, before: offset, after };
}
