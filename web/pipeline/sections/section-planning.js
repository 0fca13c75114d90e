import { sentenceBreak } from './sentence-break.js';

const wordSeparator = /\s+/;
const firstSectionMax = 180;
const laterSectionMax = 450;

/**
 * Cuts a text into pieces of at most `max` UTF-16 code units. A piece holds
 * whole words joined by single spaces; it closes after a sentence once it
 * is longer than 0.6 × max, or before a word that would not fit. A word
 * longer than `max` is cut into slices of exactly `max` code units, and its
 * rest opens the next piece.
 * @param {string} text
 * @param {number} [max] the limit, a positive whole number of code units
 * @returns {string[]} the pieces in order; none empty, none over `max`
 */
export function packText(text, max = 650) {
  const pieces = [];
  let words = [];
  let length = 0;

  const closePiece = () => {
    pieces.push(words.join(' '));
    words = [];
    length = 0;
  };

  for (const sentence of text.trim().split(sentenceBreak)) {
    const trimmed = sentence.trim();
    if (trimmed === '') continue;
    for (let word of trimmed.split(wordSeparator)) {
      if (length > 0 && length + word.length + 1 > max) closePiece();
      if (word.length > max) {
        let start = 0;
        for (; word.length - start > max; start += max) pieces.push(word.slice(start, start + max));
        word = word.slice(start);
      }
      length += length > 0 ? word.length + 1 : word.length;
      words.push(word);
    }
    // Integer form of "longer than 0.6 × max", free of rounding error.
    if (length * 5 > max * 3) closePiece();
  }
  if (length > 0) closePiece();
  return pieces;
}

/**
 * Plans the sections of a sarv: a short first section, so that playback can
 * start early, and longer ones after it.
 * @param {string} text
 * @returns {string[]} the sections in order: the first at most 180 code
 *   units long, each other one at most 450; none for a text without words
 */
export function planSections(text) {
  const [first, ...rest] = packText(text, firstSectionMax);
  if (first === undefined) return [];
  return [first, ...packText(rest.join(' '), laterSectionMax)];
}
