import { describe, expect, it } from 'vitest';
import { draftFromImport, estimateText, hasTrimmedLength, importRefusalMessage, isWebAddress, wordCount } from './draft-rules.js';

const words = (n) => Array.from({ length: n }, () => 'word').join(' ');

describe('estimate', () => {
  it.each([
    ['', ''],
    ['   \n\t ', ''],
    ['one', '1 words · ~1 min'],
    [words(160), '160 words · ~1 min'],
    [words(161), '161 words · ~2 min'],
    [words(1234), '1,234 words · ~8 min'],
    [words(9440), '9,440 words · ~59 min'],
    [words(9600), '9,600 words · ~1 hr 0 min'],
    [words(12000), '12,000 words · ~1 hr 15 min'],
  ])('%#: %j words', (text, expected) => {
    expect(estimateText(text, 'en-US')).toBe(expected);
  });

  it('counts words across every kind of white space and groups digits by the locale', () => {
    const spaces = ' \t\n\v\f\r\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF';
    expect(wordCount(`a${spaces}b${spaces}c\u00A0d`)).toBe(4);
    expect(wordCount([...spaces].map((space, index) => `w${index}${space}`).join(''))).toBe(spaces.length);
    expect(wordCount('\u200Bjoined\u00ADword')).toBe(1);
    expect(estimateText(words(1234), 'de-DE')).toBe('1.234 words · ~8 min');
  });

  it('measures the trimmed length as trim does, whatever white space surrounds the text', () => {
    const spaces = ' \t\n\v\f\r\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF';
    for (const text of ['', spaces, `${spaces}abc${spaces}`, 'a b', `${spaces}x`, `y${spaces}`, '\u200Bz\u200B', 'a'.repeat(20)]) {
      for (const length of [0, 1, 2, 3, 20, 21]) {
        expect(hasTrimmedLength(text, length), `${JSON.stringify(text)} ≥ ${length}`).toBe(text.trim().length >= length);
      }
    }
  });
});

describe('an imported article', () => {
  const article = 'A text that is long enough to count.';

  it.each([
    [{ text: article, title: 'Post' }, { title: 'Post', text: article }],
    [{ text: article, title: '' }, { title: 'Untitled sarv', text: article }],
    [{ text: article }, { title: 'Untitled sarv', text: article }],
    [{ text: article, title: null }, { title: 'Untitled sarv', text: article }],
    [{ text: article, title: 'x'.repeat(300) }, { title: 'x'.repeat(250), text: article }],
    [{ text: article, title: `${'x'.repeat(249)}\u{1F600}` }, { title: 'x'.repeat(249), text: article }],
    [{ text: `  ${article}\n` }, { title: 'Untitled sarv', text: `  ${article}\n` }],
  ])('%#: becomes the draft', (answer, draft) => {
    expect(draftFromImport(answer)).toEqual(draft);
  });

  it.each([
    [{ text: 'x'.repeat(19) }, 'Could not find enough article text. Paste the text instead.'],
    [{ text: `   ${'x'.repeat(19)}   ` }, 'Could not find enough article text. Paste the text instead.'],
    [{ text: 42 }, 'Could not find enough article text. Paste the text instead.'],
    [null, 'Could not find enough article text. Paste the text instead.'],
    [{ text: 'x'.repeat(250_001) }, 'This article is longer than 250,000 characters. Paste a shorter section.'],
  ])('%#: is refused', (answer, message) => {
    expect(() => draftFromImport(answer)).toThrow(message);
  });

  it('accepts exactly 20 characters and exactly the length limit', () => {
    expect(draftFromImport({ text: 'x'.repeat(20) }).text).toHaveLength(20);
    expect(draftFromImport({ text: 'x'.repeat(250_000) }).text).toHaveLength(250_000);
  });
});

describe('a refused import command', () => {
  it.each([
    [{ code: 'import', message: "Couldn't read this page. Paste the text instead." }, "Couldn't read this page. Paste the text instead."],
    [{ code: 'import', message: '' }, 'Import failed. Paste text instead.'],
    [{ code: 'import' }, 'Import failed. Paste text instead.'],
    ['invalid args `url` for command `import_url`: …', 'invalid args `url` for command `import_url`: …'],
    [null, 'Import failed. Paste text instead.'],
    // The service's own words, on one line and bounded, without what would disguise them.
    [{ code: 'import', message: 'Key revoked.\n\nLog in at\u202E moc.elpmaxe \u202C\u0000now' }, 'Key revoked. Log in at moc.elpmaxe now'],
    [{ code: 'import', message: '\n\u0007\u202E' }, 'Import failed. Paste text instead.'],
    [{ code: 'import', message: 'e'.repeat(4_000_000) }, `${'e'.repeat(299)}\u2026`],
  ])('%#: shows its message', (refusal, message) => {
    expect(importRefusalMessage(refusal)).toBe(message);
  });
});

describe('a link to import', () => {
  it.each([
    ['https://news.example/article', true],
    ['http://news.example/article?x=1', true],
    ['HTTPS://NEWS.EXAMPLE/', true],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['data:text/html,<p>hi</p>', false],
    ['quillo://localhost/app.html', false],
    ['ftp://files.example/a.txt', false],
    ['news.example/article', false],
  ])('%s is a web address: %s', (link, web) => {
    expect(isWebAddress(link)).toBe(web);
  });
});
