/**
 * The composer's rules over plain values: the word count and listening estimate, and what an
 * imported article must hold before it may replace the draft.
 */
import { serviceMessage } from '../../bridge/service-message.js';
import { cutText, maxTextLabel, maxTextLength } from '../../pipeline/sections/text-limits.js';

/** Words a listener hears in a minute, for the estimate. */
const wordsPerMinute = 160;
/** The fewest characters (trimmed) that count as an article. */
export const minArticleLength = 20;
/** The title field's limit. */
export const titleLimit = 250;
/** The generic failure of a web-address import. */
export const importFailedText = 'Import failed. Paste text instead.';

/** Why a link is not imported while a sarv is being made. */
export const importDuringRunText = 'Import is available again once the sarv being made is finished or stopped.';

/** The refusal of a link to anything but a web page. */
export const notWebAddressText = 'Paste a web address that starts with http:// or https://.';

/**
 * Whether a link names a web page (http or https): only such an address may leave the machine
 * for the import service; a file path, a script or the application's own scheme never does.
 * @param {string} link
 */
export function isWebAddress(link) {
  try {
    const { protocol } = new URL(link);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/**
 * The number of white-space separated words of a text.
 * @param {string} text
 */
export function wordCount(text) {
  // A scan over the characters allocates nothing: a pasted 250,000-character draft stays cheap.
  let words = 0;
  let inWord = false;
  for (let index = 0; index < text.length; index += 1) {
    const space = isWhiteSpace(text.charCodeAt(index));
    if (!space && !inWord) words += 1;
    inWord = !space;
  }
  return words;
}

/**
 * Whether `text` trimmed holds at least `length` characters, without copying a long text.
 * @param {string} text
 * @param {number} length
 */
export function hasTrimmedLength(text, length) {
  let start = 0;
  let end = text.length;
  while (start < end && isWhiteSpace(text.charCodeAt(start))) start += 1;
  while (end > start && isWhiteSpace(text.charCodeAt(end - 1))) end -= 1;
  return end - start >= length;
}

/** The characters that `\s` matches in a regular expression. */
function isWhiteSpace(code) {
  if (code <= 32) return code === 32 || (code >= 9 && code <= 13);
  if (code < 160) return false;
  return (
    code === 160 ||
    code === 5760 ||
    (code >= 8192 && code <= 8202) ||
    code === 8232 ||
    code === 8233 ||
    code === 8239 ||
    code === 8287 ||
    code === 12288 ||
    code === 65279
  );
}

/**
 * The estimate line: empty for no words, else "{words} words · ~{time}" with the locale's digit
 * grouping and the time as "{m} min" or "{h} hr {m} min".
 * @param {string} text
 * @param {string|undefined} [locale] undefined means the page's own
 */
export function estimateText(text, locale = undefined) {
  const words = wordCount(text);
  if (words === 0) return '';
  const minutes = Math.ceil(words / wordsPerMinute);
  const time = minutes < 60 ? `${minutes} min` : `${Math.floor(minutes / 60)} hr ${minutes % 60} min`;
  return `${words.toLocaleString(locale)} words · ~${time}`;
}

/**
 * The draft an import answer gives, or an Error with the message the user sees.
 * @param {{text?: unknown, title?: unknown}|null|undefined} answer
 * @returns {{title: string, text: string}}
 */
export function draftFromImport(answer) {
  const text = answer?.text;
  if (typeof text !== 'string' || text.trim().length < minArticleLength) {
    throw new Error('Could not find enough article text. Paste the text instead.');
  }
  if (text.length > maxTextLength) {
    throw new Error(`This article is longer than ${maxTextLabel} characters. Paste a shorter section.`);
  }
  const title = typeof answer.title === 'string' && answer.title !== '' ? answer.title : 'Untitled sarv';
  return { title: cutText(title, titleLimit), text };
}

/**
 * The message of a refused import: the import's own text on one line of at most 300 characters,
 * or the generic one when it has none.
 * @param {unknown} refusal an ItemError object, or a plain string (a malformed call's error, or
 *   the service's own "error" in a browser)
 */
export function importRefusalMessage(refusal) {
  const message = typeof refusal === 'string' ? refusal : /** @type {any} */ (refusal)?.message;
  return (typeof message === 'string' && serviceMessage(message)) || importFailedText;
}
