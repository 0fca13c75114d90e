/**
 * The reader's arithmetic, kept apart from the page so that it can be checked over tables:
 * where each section's words lie in the sarv's text, when each section plays, which section and
 * word a playback time falls in, and how far to scroll to keep the mark in view.
 */
import { wavDuration } from '../../pipeline/sections/section-audio.js';

const wordPattern = /\S+/g;
const whiteSpace = /\s/;

/**
 * @typedef {object} SectionPlace
 * @property {Array<[number, number]>} tokens each word's [start, end) offsets in the text
 * @property {number} endOffset the offset just after the section's last word
 */

/**
 * Finds each section's words in the text, in order. Sections from the planner only split the
 * text at white space, so normally every word is found right after the previous one; when one is
 * not (the text was changed after planning, or the parts do not follow it), no section is
 * located at all and the reader shows the text plainly.
 * @param {string} text
 * @param {unknown} parts the record's section texts
 * @returns {SectionPlace[]} one per part, or empty when the layout failed
 */
export function locateSections(text, parts) {
  if (!Array.isArray(parts)) return [];
  const places = [];
  let cursor = 0;
  for (const part of parts) {
    const words = typeof part === 'string' ? (part.match(wordPattern) ?? []) : [];
    const tokens = [];
    for (const word of words) {
      while (cursor < text.length && whiteSpace.test(text[cursor])) cursor++;
      if (!text.startsWith(word, cursor)) break;
      tokens.push([cursor, cursor + word.length]);
      cursor += word.length;
    }
    if (tokens.length === 0 || tokens.length !== words.length) return [];
    places.push({ tokens, endOffset: cursor });
  }
  return places;
}

/**
 * @typedef {object} SectionTiming
 * @property {number} index the section
 * @property {number} start seconds from the start of the joined audio
 * @property {number} end
 * @property {Array<[number, number]>|null} words the chunk's word timings when their count
 *   matches the section's words, else null (the section is then marked as a whole)
 */

/**
 * Times the sections that follow the ones already timed, from the stored chunks. Only sections
 * stored contiguously from the first are timed, because the player plays them joined into one
 * file: the first missing or out-of-order chunk stops the timing until it arrives.
 * @param {{wordCounts: number[], timedCount: number, runningEnd: number}} timed
 *   `wordCounts`: each located section's number of words
 * @param {Array<{index: number, blob: {size: number}, words?: unknown}>} chunks in index order
 * @returns {SectionTiming[]} the newly timed sections, in order
 */
export function timeNextSections({ wordCounts, timedCount, runningEnd }, chunks) {
  const timings = [];
  let start = runningEnd;
  for (let index = timedCount; index < wordCounts.length && chunks[index]?.index === index; index++) {
    const chunk = chunks[index];
    const end = start + wavDuration(chunk.blob);
    const words = Array.isArray(chunk.words) && chunk.words.length === wordCounts[index] ? chunk.words : null;
    timings.push({ index, start, end, words });
    start = end;
  }
  return timings;
}

/**
 * The first timed section whose end is later than `time`; `timedCount` when none is.
 * A binary search, because it runs on every animation frame over hundreds of sections.
 * @param {ArrayLike<number>} ends section end times, ascending
 * @param {number} timedCount how many of `ends` are set
 * @param {number} time seconds
 */
export function findSectionAt(ends, timedCount, time) {
  let low = 0;
  let high = timedCount;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (ends[mid] <= time) low = mid + 1;
    else high = mid;
  }
  return low;
}

/**
 * The first word whose [start, end) holds `offset` (seconds from its section's start), or -1 in a
 * gap between words.
 * @param {Array<{start: number, end: number}>} words
 * @param {number} offset
 */
export function findWordAt(words, offset) {
  return words.findIndex(({ start, end }) => start <= offset && offset < end);
}

/** Distance kept between the mark and the band's edges. */
export const bandMargin = 12;

/**
 * How far to scroll the window so that the marked element sits inside the band between the
 * window's top and the reader's player; 0 to leave the scroll position alone.
 * @param {{top: number, bottom: number}} mark the element's box in the viewport
 * @param {{top: number, bottom: number}} band
 * @returns {number} pixels to scroll by (negative scrolls up)
 */
export function scrollToShow(mark, band) {
  const markHeight = mark.bottom - mark.top;
  const tallerThanBand = markHeight > band.bottom - band.top;
  const overlapsBand = mark.bottom > band.top && mark.top < band.bottom;
  // Reading on inside a long section is left to the reader: jumping to its top would lose the place.
  if (tallerThanBand && overlapsBand) return 0;
  if (mark.top < band.top || tallerThanBand) return mark.top - bandMargin;
  if (mark.bottom > band.bottom) return mark.bottom - band.bottom;
  return 0;
}
