import { describe, expect, it } from 'vitest';
import {
  joinPageTexts,
  pdfBaseName,
  pdfDraftTitle,
  pdfFileRefusal,
  textFromPageItems,
  thinPagesMessage,
  validatePageRange,
} from './pdf-text.js';

const rangeText = (pages) => `Choose PDF pages between 1 and ${pages}, with the last page after the first.`;
const tooManyText = 'Import up to 50 pages at a time. Make a separate sarv for each section.';

describe('validatePageRange', () => {
  it.each([
    [1, 4, 4],
    [3, 3, 4],
    [5, 54, 300],
    [251, 300, 300],
  ])('accepts %i to %i of %i pages', (first, last, pages) => {
    expect(() => validatePageRange(first, last, pages)).not.toThrow();
  });

  it.each([
    [3, 2, 10, rangeText(10)],
    [0, 4, 10, rangeText(10)],
    [1, 2.5, 10, rangeText(10)],
    [Number.NaN, 4, 10, rangeText(10)],
    [1, 11, 10, rangeText(10)],
    [5, 55, 300, tooManyText],
    [1, 51, 51, tooManyText],
  ])('refuses %s to %s of %i pages', (first, last, pages, message) => {
    expect(() => validatePageRange(first, last, pages)).toThrow(message);
  });
});

const line = (str) => ({ str, hasEOL: true });
const word = (str) => ({ str, hasEOL: false });

describe('textFromPageItems', () => {
  it.each([
    ['a word hyphenated at a line end is joined', [line('infor\u00AD'), line('mation')], 'information'],
    ['white space around the break goes with the hyphen', [word('infor\u00AD '), line(''), word('   mation')], 'information'],
    ['other soft hyphens are removed', [line('co\u00ADoperate and re\u00ADuse')], 'cooperate and reuse'],
    ['ligatures and full-width letters become plain', [line('\uFB01ne \uFB02ow'), line('\uFF21\uFF22\uFF23')], 'fine flow\nABC'],
    ['items are spaced, lines kept, spaces collapsed', [word('Two'), word('  words\t'), line('end'), line('  next  ')], 'Two words end\nnext'],
    ['items without a string are skipped', [{ hasEOL: true }, word('kept'), { str: 3 }], 'kept'],
    ['an empty page gives nothing', [], ''],
  ])('%s', (_, items, expected) => {
    expect(textFromPageItems(items)).toBe(expected);
  });
});

describe('joinPageTexts', () => {
  const scanned =
    'No readable text found in these pages. This may be a scanned PDF; use a text-based PDF or paste text from an OCR tool.';

  it('trims the pages, drops the empty ones and puts a blank line between the rest', () => {
    expect(joinPageTexts(['  First page text. ', '', '   ', 'Second page.\n'])).toBe('First page text.\n\nSecond page.');
  });

  it.each([
    [[], scanned],
    [['', '  '], scanned],
    [['short', 'text'], scanned],
  ])('%#: too little text is refused', (texts, message) => {
    expect(() => joinPageTexts(texts)).toThrow(message);
  });

  it('too much text is refused with the length in the locale and the limit in en-US grouping', () => {
    const pages = ['x'.repeat(150_000), 'y'.repeat(150_000)];
    const length = (300_002).toLocaleString();
    expect(() => joinPageTexts(pages)).toThrow(
      `These pages contain ${length} characters. Choose fewer pages to fit the 250,000-character sarv limit. Nothing has been cut off.`,
    );
    expect(() => joinPageTexts(['x'.repeat(30)], 25)).toThrow('fit the 25-character sarv limit');
    expect(joinPageTexts(['x'.repeat(25)], 25)).toHaveLength(25);
  });
});

describe('the rest of a PDF import', () => {
  it('counts pages with fewer than 20 characters besides white space', () => {
    const full = 'A page with plenty of text on it.';
    expect(thinPagesMessage([full, full])).toBe('');
    expect(thinPagesMessage([full, '', full, ' \n ', 'a b c d e f g h i j k l m n o p q r s', full])).toBe(
      '3 page(s) had little or no readable text.',
    );
    expect(thinPagesMessage(['a b c d e f g h i j k l m n o p q r s t'])).toBe('');
  });

  it('titles the draft by file and range', () => {
    expect(pdfDraftTitle(pdfBaseName('report.pdf'), 3, 12)).toBe('report · pages 3–12');
    expect(pdfBaseName('Notes.PDF')).toBe('Notes');
    expect(pdfBaseName('a.pdf.txt')).toBe('a.pdf.txt');
  });

  it.each([
    [{ name: 'notes.PDF', type: '', size: 10 }, null],
    [{ name: 'scan', type: 'application/pdf', size: 10 }, null],
    [{ name: 'big.pdf', type: 'application/pdf', size: 50 * 1024 * 1024 }, null],
    [{ name: 'notes.txt', type: 'text/plain', size: 10 }, 'Choose a PDF file.'],
    [
      { name: 'big.pdf', type: 'application/pdf', size: 50 * 1024 * 1024 + 1 },
      'Choose a PDF smaller than 50 MB. You can split a larger file into sections first.',
    ],
  ])('%#: file %j', (file, refusal) => {
    expect(pdfFileRefusal(file)).toBe(refusal);
  });
});
