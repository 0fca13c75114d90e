import { describe, expect, it } from 'vitest';
import { safeSourceUrl } from './reader-view.js';

describe('safeSourceUrl', () => {
  it.each([
    ['https://example.org/a b?q=1#top', 'https://example.org/a%20b?q=1#top'],
    ['HTTP://Example.ORG', 'http://example.org/'],
    ['ftp://example.org/file', null],
    ['https://user@example.org/', null],
    ['https://:secret@example.org/', null],
    ['javascript:alert(1)', null],
    ['/relative/path', null],
    ['not an address', null],
    ['', null],
    [undefined, null],
  ])('%s → %s', (source, expected) => {
    expect(safeSourceUrl(source)).toBe(expected);
  });
});
