// The sizes and confirmations a record's files are shown with, at their edges.
import { describe, expect, it } from 'vitest';
import { megabytesUp } from '../client/records/attachments';
import { deleteConfirmText, fileSizeText } from './attachments';

describe('sizes', () => {
  it.each([
    [1, '1 KB'],
    [1500, '1 KB'],
    [1535, '1 KB'],
    [1536, '2 KB'],
    [1024 * 1023, '1023 KB'],
    // Rounding up to a whole megabyte of kilobytes reads as megabytes, never "1024 KB".
    [1024 * 1024 - 100, '1.0 MB'],
    [1024 * 1024, '1.0 MB'],
    [3_300_000, '3.1 MB'],
    [50 * 1024 * 1024, '50.0 MB'],
  ])('%i bytes are shown as %s', (bytes, text) => {
    expect(fileSizeText(bytes)).toBe(text);
  });

  it.each([
    [50 * 1024 * 1024, '50.0'],
    // One byte over the limit must not read as the limit.
    [50 * 1024 * 1024 + 1, '50.1'],
    [60 * 1024 * 1024, '60.0'],
    [60 * 1024 * 1024 + 600_000, '60.6'],
  ])('a refusal gives %i bytes as %s MB', (bytes, text) => {
    expect(megabytesUp(bytes)).toBe(text);
  });
});

describe('the two-step delete of a record with files', () => {
  it.each([
    ['Delete?', 0, 'Delete' as const, 'Delete?'],
    ['Delete?', 1, 'Delete' as const, 'Delete + 1 attachment?'],
    ['Confirm?', 3, 'Delete' as const, 'Delete + 3 attachments?'],
    ['Remove from team?', 2, 'Remove' as const, 'Remove + 2 attachments?'],
  ])('“%s” with %i files (%s): %s', (plain, count, verb, text) => {
    expect(deleteConfirmText(plain, count, verb)).toBe(text);
  });
});
