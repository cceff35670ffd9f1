import { describe, expect, it } from 'vitest';
import { listWindow } from './list-window';

const even = (count: number, height: number) => Array.from({ length: count }, () => height);
// One tall item among short ones: a card opened for editing.
const uneven = [50, 300, 50, 50, 50, 50];

describe('the window of a long list', () => {
  it.each([
    // heights, band top, band bottom, margin, keep, drawn [start, end), room above
    ['the top of the list', even(100, 100), 0, 300, 0, null, [0, 3], 0],
    ['an item cut by the band top is drawn', even(100, 100), 250, 550, 0, null, [2, 6], 200],
    ['an item ending at the band top is not', even(100, 100), 200, 500, 0, null, [2, 5], 200],
    ['the margin draws more on both sides', even(100, 100), 250, 550, 100, null, [1, 7], 100],
    ['a band past the end draws the last item', even(100, 100), 20_000, 20_300, 0, null, [99, 100], 9_900],
    ['a band above the list draws the first item', even(100, 100), -500, -200, 0, null, [0, 1], 0],
    ['a tall item fills the band alone', uneven, 100, 200, 0, null, [1, 2], 50],
    ['items after a tall one start lower', uneven, 400, 460, 0, null, [3, 5], 400],
    ['the item after the focused last one is drawn', even(100, 100), 0, 300, 0, 2, [0, 4], 0],
    ['focus just below the window draws it and the next', even(100, 100), 0, 300, 0, 3, [0, 5], 0],
    ['the item before the focused first one is drawn', even(100, 100), 500, 800, 0, 5, [4, 8], 400],
    ['a focus scrolled far away does not stretch the window', even(100, 100), 500, 800, 0, 40, [5, 8], 500],
    ['a focus on the last item stops at the end', even(10, 100), 900, 1000, 0, 9, [8, 10], 800],
    ['an empty list draws nothing', [], 0, 300, 100, null, [0, 0], 0],
  ] as const)('%s', (_case, heights, viewTop, viewBottom, margin, keep, [start, end], before) => {
    const shown = listWindow({ count: heights.length, heightOf: (index) => heights[index]!, viewTop, viewBottom, margin, keep });
    expect([shown.start, shown.end, shown.before]).toEqual([start, end, before]);
    // The room left above and below with the drawn items is the whole list's height.
    const sum = (values: readonly number[]) => values.reduce((total, value) => total + value, 0);
    expect(shown.before + sum(heights.slice(start, end)) + shown.after).toBe(sum(heights));
  });
});
