/**
 * Cutting texts into pieces of bounded length that follow sentence ends
 * where they can. Lengths are UTF-16 code units; JavaScript's \s is exactly
 * the white space meant here (Zs plus the control and separator characters).
 */

/**
 * Where a text divides into sentences: white space right after "!", "?" or a
 * "." that does not end an abbreviation or a single letter, or a run of line
 * feeds anywhere.
 */
export const sentenceBreak =
  /(?<=[!?]|(?<!\b(?:Mrs?|Ms|Dr|Prof|Sr|Jr|St|vs|etc|Inc|Ltd|Co|No|Fig|e\.g|i\.e|[A-Za-z]))\.)\s+|\n+/;

/**
 * Packs the words of a text into pieces of at most `max` code units, closing
 * a piece after a sentence once it holds more than 0.6 × max; a word longer
 * than max is cut into slices of max.
 * @param {string} text
 * @param {number} [max] a positive whole number
 * @returns {string[]} the pieces, none empty, words joined by single spaces
 */
export function packText(text, max = 650) {
  const pieces = [];
  let current = '';
  const sentences = text.trim().split(sentenceBreak).filter((sentence) => sentence.length > 0);
  for (const sentence of sentences) {
    const words = sentence.trim().split(/\s+/).filter((word) => word.length > 0);
    for (let word of words) {
      if (current.length > 0 && current.length + word.length + 1 > max) {
        pieces.push(current);
        current = '';
      }
      while (word.length > max) {
        pieces.push(word.slice(0, max));
        word = word.slice(max);
      }
      current = current.length > 0 ? `${current} ${word}` : word;
    }
    if (current.length > 0.6 * max) {
      pieces.push(current);
      current = '';
    }
  }
  if (current.length > 0) pieces.push(current);
  return pieces;
}
