/**
 * The PDF import's rules over plain values: which files and page ranges are accepted, and how the
 * text of a page is rebuilt from the PDF library's text items so that it reads well aloud.
 */
import { maxTextLength } from '../../pipeline/sections/text-limits.js';

/** The largest file the import opens: 50 MB. */
export const pdfByteLimit = 50 * 1024 * 1024;
/** The most pages one import reads. */
export const pagesPerImport = 50;
/** The fewest characters that count as text, for the whole import and for one page. */
const minTextLength = 20;

/**
 * Throws with the user's message unless first..last is a range of at most 50 pages of the
 * document.
 * @param {number} first
 * @param {number} last
 * @param {number} pages the document's page count
 */
export function validatePageRange(first, last, pages) {
  if (!Number.isInteger(first) || !Number.isInteger(last) || first < 1 || last < first || last > pages) {
    throw new Error(`Choose PDF pages between 1 and ${pages}, with the last page after the first.`);
  }
  if (last - first + 1 > pagesPerImport) {
    throw new Error('Import up to 50 pages at a time. Make a separate sarv for each section.');
  }
}

/**
 * One page's text from its text items: lines kept, a word hyphenated at a line end joined, soft
 * hyphens and runs of spaces removed, compatibility forms (ligatures, full-width letters) made
 * plain.
 * @param {Array<{str?: unknown, hasEOL?: boolean}>} items
 */
export function textFromPageItems(items) {
  let raw = '';
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    raw += item.str + (item.hasEOL ? '\n' : ' ');
  }
  return raw
    .normalize('NFKC')
    .replace(/\u00AD[^\S\n]*\n\s*/g, '')
    .replace(/\u00AD/g, '')
    .replace(/[ \t]+/g, ' ')
    .replace(/ ?\n ?/g, '\n')
    .trim();
}

/**
 * The pages' texts joined with a blank line between them; throws when too little or too much.
 * @param {string[]} texts
 * @param {number} [max]
 */
export function joinPageTexts(texts, max = maxTextLength) {
  const joined = texts
    .map((text) => text.trim())
    .filter((text) => text !== '')
    .join('\n\n');
  if (joined.length < minTextLength) {
    throw new Error(
      'No readable text found in these pages. This may be a scanned PDF; use a text-based PDF or paste text from an OCR tool.',
    );
  }
  if (joined.length > max) {
    throw new Error(
      `These pages contain ${joined.length.toLocaleString()} characters. Choose fewer pages to fit the ` +
        `${max.toLocaleString('en-US')}-character sarv limit. Nothing has been cut off.`,
    );
  }
  return joined;
}

/**
 * The message for pages with little or no text: empty when every page had some.
 * @param {string[]} texts
 */
export function thinPagesMessage(texts) {
  const thin = texts.filter((text) => text.replace(/\s/g, '').length < minTextLength).length;
  return thin === 0 ? '' : `${thin} page(s) had little or no readable text.`;
}

/**
 * The draft's title for a range of a document.
 * @param {string} baseName the file name without ".pdf"
 * @param {number} first
 * @param {number} last
 */
export function pdfDraftTitle(baseName, first, last) {
  return `${baseName} · pages ${first}–${last}`;
}

/**
 * The file's name without a final ".pdf" in any letter case.
 * @param {string} fileName
 */
export function pdfBaseName(fileName) {
  return fileName.replace(/\.pdf$/i, '');
}

/**
 * Why a chosen file is refused before it is read, or null when it may be opened.
 * @param {{name: string, type: string, size: number}} file
 */
export function pdfFileRefusal(file) {
  if (file.size > pdfByteLimit) {
    return 'Choose a PDF smaller than 50 MB. You can split a larger file into sections first.';
  }
  if (!/\.pdf$/i.test(file.name) && file.type !== 'application/pdf') return 'Choose a PDF file.';
  return null;
}
