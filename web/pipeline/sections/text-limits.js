/** The longest text, in UTF-16 code units, that a sarv may hold. */
export const maxTextLength = 250000;

/** `maxTextLength` with en-US digit grouping, for messages that name the limit. */
export const maxTextLabel = maxTextLength.toLocaleString('en-US');

/**
 * The text cut to at most `limit` UTF-16 code units, never between the two halves of a character
 * beyond the Basic Multilingual Plane: half a character is no text a peer can read back.
 * @param {string} text
 * @param {number} limit
 */
export function cutText(text, limit) {
  if (text.length <= limit) return text;
  const last = text.charCodeAt(limit - 1);
  const splitsPair = last >= 0xd800 && last <= 0xdbff;
  return text.slice(0, splitsPair ? limit - 1 : limit);
}

/**
 * The text with every lone surrogate replaced by U+FFFD, so that it travels as valid UTF-8 (a
 * title stored before titles were cut on character boundaries may hold one).
 * @param {string} text
 */
export function wellFormedText(text) {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
}
