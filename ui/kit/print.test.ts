import { afterEach, describe, expect, it, vi } from 'vitest';
import { documentTitle, printDocument } from './print';

describe('printing a document', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it.each([
    ['Peer Review Packet', 'FY2024\u2013FY2026', 'Peer Review Packet FY2024\u2013FY2026'],
    ['Quality Control Report', ' FY2026 ', 'Quality Control Report FY2026'],
    ['Peer Review Packet', '   ', 'Peer Review Packet'],
  ])('%s for "%s" is titled "%s"', (title, period, expected) => {
    expect(documentTitle(title, period)).toBe(expected);
  });

  it('carries the title while the dialog is open and gives the page its own back, also when printing fails', () => {
    vi.useFakeTimers();
    const page = { title: 'Brellwick' };
    const seen: string[] = [];
    vi.stubGlobal('document', page);
    const frame = (step: () => void) => setTimeout(step, 16);
    vi.stubGlobal('window', { requestAnimationFrame: frame, print: () => seen.push(page.title) });
    printDocument('Quality Control Report', 'FY2026');
    // The title is in place before the print starts, in a later task.
    expect(page.title).toBe('Quality Control Report FY2026');
    expect(seen).toEqual([]);
    vi.runAllTimers();
    expect(seen).toEqual(['Quality Control Report FY2026']);
    expect(page.title).toBe('Brellwick');

    vi.stubGlobal('window', {
      requestAnimationFrame: frame,
      print: () => {
        throw new Error('no printing here');
      },
    });
    printDocument('Peer Review Packet', 'FY2026');
    expect(() => vi.runAllTimers()).toThrow('no printing here');
    expect(page.title).toBe('Brellwick');
  });
});
