import { describe, expect, it } from 'vitest';
import { cutText, wellFormedText } from './text-limits.js';

const face = '\u{1F600}';

describe('cutting a text', () => {
  it.each([
    ['short enough', 'abc', 5, 'abc'],
    ['exactly the limit', 'abcde', 5, 'abcde'],
    ['plain letters', 'abcdef', 5, 'abcde'],
    ['a pair ending at the limit', `abc${face}x`, 5, `abc${face}`],
    ['a pair across the limit', `abcd${face}`, 5, 'abcd'],
    ['a pair right after the limit', `abcde${face}`, 5, 'abcde'],
  ])('%s', (_, text, limit, cut) => {
    expect(cutText(text, limit)).toBe(cut);
  });
});

describe('a well-formed text', () => {
  it.each([
    ['keeps whole pairs', `a${face}b`, `a${face}b`],
    ['replaces a lone high half', 'a\uD83Db', 'a\uFFFDb'],
    ['replaces a lone high half at the end', 'title \uD83D', 'title \uFFFD'],
    ['replaces a lone low half', '\uDE00x', '\uFFFDx'],
    ['replaces two high halves in a row', '\uD83D\uD83D', '\uFFFD\uFFFD'],
  ])('%s', (_, text, wellFormed) => {
    expect(wellFormedText(text)).toBe(wellFormed);
  });
});
