// A long list that draws only the items near the visible part of the page,
// so a register of thousands opens as fast as one of twenty. Short lists, a
// print and a find in the page draw every item.
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { listWindow } from './list-window';
import './kit.css';

/** Up to this many items everything is drawn: cheap enough, and nothing for find or print to miss. */
export const DRAW_ALL_UP_TO = 200;

export interface WindowedListProps<T> {
  items: readonly T[];
  itemKey: (item: T) => string;
  renderItem: (item: T) => ReactNode;
  /** The height of an item not yet drawn, in pixels (its spacing included). */
  estimatedHeight: number;
  /** Space between items, in pixels. */
  gap: number;
  /** Drawn beyond the visible band on either side, in pixels. */
  margin?: number;
  className?: string;
  /**
   * An item to bring into view and give the focus once, such as a record just
   * added: drawn first if it lies outside the drawn part of the list.
   */
  focusKey?: string | null;
}

interface Band {
  top: number;
  bottom: number;
}

/**
 * The part of the window where the list can be seen, from the list's top. The
 * page scrolls either in its main area or, in a narrow window, as a whole: every
 * clipping ancestor narrows the band, so whichever scrolls is followed.
 */
function visibleBand(list: HTMLElement): Band {
  let top = 0;
  let bottom = document.documentElement.clientHeight;
  for (let node = list.parentElement; node && node !== document.body && node !== document.documentElement; node = node.parentElement) {
    if (getComputedStyle(node).overflowY === 'visible') continue;
    const box = node.getBoundingClientRect();
    top = Math.max(top, box.top + node.clientTop);
    bottom = Math.min(bottom, box.top + node.clientTop + node.clientHeight);
  }
  const listTop = list.getBoundingClientRect().top;
  return { top: top - listTop, bottom: bottom - listTop };
}

/** The element that scrolls the list: the nearest ancestor with room to scroll, else the document. */
function scroller(list: HTMLElement): Element {
  for (let node = list.parentElement; node && node !== document.body; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return document.scrollingElement ?? document.documentElement;
}

const isFindKey = (event: KeyboardEvent) =>
  event.key === 'F3' || ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'f');

export function WindowedList<T>({ items, itemKey, renderItem, estimatedHeight, gap, margin = 800, className, focusKey = null }: WindowedListProps<T>) {
  const listRef = useRef<HTMLDivElement>(null);
  const heights = useRef(new Map<string, number>());
  // The first drawn item in view and its place on screen, held across a redraw.
  const anchor = useRef<{ key: string; top: number } | null>(null);
  const resizes = useRef<ResizeObserver | null>(null);
  const [band, setBand] = useState<Band>({ top: 0, bottom: 0 });
  const [, remeasure] = useReducer((count: number) => count + 1, 0);
  const [focused, setFocused] = useState<number | null>(null);
  // Focus moved into the list since the last redraw: that redraw must leave it in view.
  const focusMoved = useRef(false);
  // The last item given the focus through focusKey: each is given it once.
  const focusGiven = useRef<string | null>(null);
  const [printing, setPrinting] = useState(false);
  const [searching, setSearching] = useState(false);

  const everything = items.length <= DRAW_ALL_UP_TO || printing || searching;
  const whole = useRef(everything);
  whole.current = everything;
  const heightOf = (index: number) => heights.current.get(itemKey(items[index]!)) ?? estimatedHeight;
  const shown = everything
    ? { start: 0, end: items.length, before: 0, after: 0 }
    : listWindow({ count: items.length, heightOf, viewTop: band.top, viewBottom: band.bottom, margin, keep: focused });

  const holdAnchor = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const viewTop = visibleBand(list).top + list.getBoundingClientRect().top;
    anchor.current = null;
    for (const child of list.children) {
      const box = child.getBoundingClientRect();
      if (box.bottom > viewTop) {
        anchor.current = { key: (child as HTMLElement).dataset.key ?? '', top: box.top };
        return;
      }
    }
  }, []);

  const follow = useCallback(() => {
    const list = listRef.current;
    // A whole list has nothing to follow; redrawing it on every scroll would only cost.
    if (!list || whole.current) return;
    holdAnchor();
    const next = visibleBand(list);
    setBand((current) => (current.top === next.top && current.bottom === next.bottom ? current : next));
  }, [holdAnchor]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    // Items drawn above the one in view at another height than estimated would
    // push it down the screen: scroll by the difference, so it stays put.
    const held = anchor.current;
    anchor.current = null;
    if (held) {
      const element = [...list.children].find((child) => (child as HTMLElement).dataset.key === held.key);
      const shift = element ? element.getBoundingClientRect().top - held.top : 0;
      if (shift !== 0) scroller(list).scrollBy(0, shift);
    }
    // The browser scrolls a newly focused card into view, but a scroll held from
    // before the focus (Tab pressed quickly) can carry it off again: bring it back.
    if (focusMoved.current) {
      focusMoved.current = false;
      const active = document.activeElement;
      if (active instanceof HTMLElement && list.contains(active)) active.scrollIntoView({ block: 'nearest' });
    }
    if (focusKey !== null && focusGiven.current !== focusKey) revealItem(list, focusKey);
    // A whole list (a print, a short list) is not measured: its heights are those of paper, or not needed.
    if (everything) return;
    let changed = false;
    for (const child of list.children) {
      const key = (child as HTMLElement).dataset.key ?? '';
      const height = child.getBoundingClientRect().height;
      if (height > 0 && heights.current.get(key) !== height) {
        heights.current.set(key, height);
        changed = true;
      }
    }
    // Whatever moved the list (a form opened above it, the list itself grown) moves the band.
    const next = visibleBand(list);
    const moved = next.top !== band.top || next.bottom !== band.bottom;
    if (changed || moved) holdAnchor();
    if (changed) remeasure();
    if (moved) setBand(next);
    // A card opened for editing, or text wrapped anew in a resized window, changes height.
    const observer = resizes.current;
    if (observer) {
      observer.disconnect();
      for (const child of list.children) observer.observe(child);
    }
  });

  /** Focuses the item when drawn; else scrolls to where it lies, and the window draws it next time. */
  function revealItem(list: HTMLElement, key: string) {
    const drawnItem = [...list.children].find((child) => (child as HTMLElement).dataset.key === key);
    if (drawnItem) {
      focusGiven.current = key;
      const target = (drawnItem.firstElementChild ?? drawnItem) as HTMLElement;
      if (!target.hasAttribute('tabindex')) target.tabIndex = -1;
      target.focus({ preventScroll: true });
      target.scrollIntoView({ block: 'nearest' });
      return;
    }
    const index = items.findIndex((item) => itemKey(item) === key);
    // Not listed (yet): the records holding it are still on their way.
    if (index < 0) return;
    let offset = 0;
    for (let before = 0; before < index; before += 1) offset += heightOf(before);
    const area = scroller(list);
    const areaTop = area === document.scrollingElement ? 0 : area.getBoundingClientRect().top;
    area.scrollBy(0, list.getBoundingClientRect().top + offset - areaTop);
    follow();
  }

  useEffect(() => {
    follow();
    // Scroll events do not bubble, but a listener on the window's capture phase hears every scroller's.
    window.addEventListener('scroll', follow, { capture: true, passive: true });
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow, { capture: true });
      window.removeEventListener('resize', follow);
    };
  }, [follow]);

  useEffect(() => {
    const observer = new ResizeObserver((entries) => {
      const grown = entries.some(({ target }) => {
        const key = (target as HTMLElement).dataset.key ?? '';
        return target.isConnected && heights.current.get(key) !== target.getBoundingClientRect().height;
      });
      if (grown) remeasure();
    });
    resizes.current = observer;
    return () => observer.disconnect();
  }, []);

  // The page cannot hear a print start or a find in the page, only what leads
  // to them: the print events, and the keys that open the find bar (after
  // which the list stays whole while the page is open).
  useEffect(() => {
    const print = window.matchMedia('print');
    const startPrint = () => flushSync(() => setPrinting(true));
    const endPrint = () => setPrinting(false);
    const mediaChanged = (event: MediaQueryListEvent) => (event.matches ? startPrint() : endPrint());
    const keyDown = (event: KeyboardEvent) => {
      if (isFindKey(event)) flushSync(() => setSearching(true));
    };
    window.addEventListener('beforeprint', startPrint);
    window.addEventListener('afterprint', endPrint);
    print.addEventListener('change', mediaChanged);
    window.addEventListener('keydown', keyDown, { capture: true });
    return () => {
      window.removeEventListener('beforeprint', startPrint);
      window.removeEventListener('afterprint', endPrint);
      print.removeEventListener('change', mediaChanged);
      window.removeEventListener('keydown', keyDown, { capture: true });
    };
  }, []);

  const drawn = items.slice(shown.start, shown.end);
  return (
    <div
      ref={listRef}
      role="list"
      className={className ? `orv-windowed-list ${className}` : 'orv-windowed-list'}
      style={{ paddingTop: shown.before, paddingBottom: shown.after }}
      onFocus={(event) => {
        const item = (event.target as HTMLElement).closest<HTMLElement>('[data-index]');
        if (!item) return;
        focusMoved.current = true;
        setFocused(Number(item.dataset.index));
      }}
    >
      {drawn.map((item, offset) => {
        const index = shown.start + offset;
        const key = itemKey(item);
        return (
          <div
            key={key}
            role="listitem"
            className="orv-windowed-item"
            data-key={key}
            data-index={index}
            aria-setsize={everything ? undefined : items.length}
            aria-posinset={everything ? undefined : index + 1}
            style={index === 0 ? undefined : { paddingTop: gap }}
          >
            {renderItem(item)}
          </div>
        );
      })}
    </div>
  );
}
