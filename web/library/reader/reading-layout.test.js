import { describe, expect, it } from 'vitest';
import { findSectionAt, findWordAt, locateSections, scrollToShow, timeNextSections } from './reading-layout.js';

/** The located sections as the text they cover, from the first word to the end offset. */
const covered = (text, places) => places.map(({ tokens, endOffset }) => text.slice(tokens[0][0], endOffset));

describe('locateSections', () => {
  const text = '  Title line\n\nFirst  sentence here.\tSecond one.\n';

  it.each([
    ['sections separated by any white space', ['Title line', 'First sentence', 'here. Second one.'], ['Title line', 'First  sentence', 'here.\tSecond one.']],
    ['a word sliced by the planner', ['Title li', 'ne First sentence here. Second one.'], ['Title li', 'ne\n\nFirst  sentence here.\tSecond one.']],
    ['fewer parts than the text', ['Title'], ['Title']],
  ])('%s', (_, parts, expected) => {
    expect(covered(text, locateSections(text, parts))).toEqual(expected);
  });

  it('records each word and where the section ends', () => {
    expect(locateSections('ab  cd e', ['ab cd', 'e'])).toEqual([
      { tokens: [[0, 2], [4, 6]], endOffset: 6 },
      { tokens: [[7, 8]], endOffset: 8 },
    ]);
  });

  it.each([
    ['missing parts', undefined],
    ['no parts', []],
    ['a changed character', ['Title line', 'First sentense here.']],
    ['a part out of order', ['First sentence', 'Title line']],
    ['an empty part', ['Title line', '']],
    ['a part of white space', ['Title line', ' \n ']],
    ['a part that is not text', ['Title line', 7]],
    ['a part beyond the text', ['Title line', 'First sentence here. Second one.', 'More']],
  ])('%s: nothing is located', (_, parts) => {
    expect(locateSections(text, parts)).toEqual([]);
  });
});

describe('timeNextSections', () => {
  // 48,000 bytes of samples a second after the 44-byte header.
  const chunk = (index, seconds, words) => ({ index, blob: { size: 44 + seconds * 48000 }, ...(words ? { words } : {}) });
  const start = { wordCounts: [2, 1, 3], timedCount: 0, runningEnd: 0 };
  const times = (timings) => timings.map(({ index, start, end }) => [index, start, end]);

  it.each([
    ['all stored', [chunk(0, 1), chunk(1, 0.5), chunk(2, 2)], [[0, 0, 1], [1, 1, 1.5], [2, 1.5, 3.5]]],
    ['sections 0 and 2 stored: only 0', [chunk(0, 1), chunk(2, 2)], [[0, 0, 1]]],
    ['section 0 missing: none', [chunk(1, 1), chunk(2, 1)], []],
    ['none stored', [], []],
    ['more chunks than sections', [chunk(0, 1), chunk(1, 1), chunk(2, 1), chunk(3, 1)], [[0, 0, 1], [1, 1, 2], [2, 2, 3]]],
  ])('%s', (_, chunks, expected) => {
    expect(times(timeNextSections(start, chunks))).toEqual(expected);
  });

  it('goes on from the sections already timed, never timing them again', () => {
    const later = { ...start, timedCount: 1, runningEnd: 1 };
    expect(times(timeNextSections(later, [chunk(0, 9), chunk(1, 0.5), chunk(2, 2)]))).toEqual([[1, 1, 1.5], [2, 1.5, 3.5]]);
    expect(timeNextSections({ ...start, timedCount: 3, runningEnd: 3.5 }, [chunk(0, 1), chunk(1, 1), chunk(2, 1)])).toEqual([]);
  });

  it('keeps word timings only when there is one per word', () => {
    const words = [[0, 0.4], [0.5, 0.9]];
    const timings = timeNextSections(start, [chunk(0, 1, words), chunk(1, 1, words), chunk(2, 1, 'not a list')]);
    expect(timings.map((timing) => timing.words)).toEqual([words, null, null]);
  });
});

describe('findSectionAt', () => {
  const ends = [1, 2, 3];
  it.each([
    [0, 0],
    [0.999, 0],
    [1, 1],
    [2.5, 2],
    [3, 3],
    [99, 3],
  ])('at %s s the section is %s', (time, expected) => {
    expect(findSectionAt(ends, 3, time)).toBe(expected);
  });

  it('searches only the timed sections', () => {
    expect(findSectionAt(new Float64Array([1, 0, 0]), 1, 1.5)).toBe(1);
    expect(findSectionAt(new Float64Array(0), 0, 0)).toBe(0);
  });

  it('agrees with a linear search over many sections', () => {
    const ends = Float64Array.from({ length: 560 }, (_, i) => (i + 1) * 1.25);
    for (const time of [0, 1.25, 333.3, 699.99, 700, 1000]) {
      const linear = ends.findIndex((end) => end > time);
      expect(findSectionAt(ends, ends.length, time)).toBe(linear === -1 ? ends.length : linear);
    }
  });
});

describe('findWordAt', () => {
  const words = [{ start: 0, end: 0.4 }, { start: 0.5, end: 0.9 }];
  it.each([
    [0, 0],
    [0.399, 0],
    [0.4, -1],
    [0.5, 1],
    [0.9, -1],
  ])('at %s s into the section the word is %s', (offset, expected) => {
    expect(findWordAt(words, offset)).toBe(expected);
  });
});

describe('scrollToShow', () => {
  const band = { top: 12, bottom: 488 };
  it.each([
    ['inside the band', { top: 100, bottom: 140 }, 0],
    ['above the band', { top: -300, bottom: -260 }, -312],
    ['across the band top', { top: 0, bottom: 40 }, -12],
    ['below the band', { top: 600, bottom: 640 }, 152],
    ['across the band bottom', { top: 470, bottom: 510 }, 22],
    ['taller than the band, overlapping it', { top: -100, bottom: 900 }, 0],
    ['taller than the band, below it', { top: 700, bottom: 1300 }, 688],
    ['taller than the band, above it', { top: -1300, bottom: -100 }, -1312],
  ])('%s', (_, mark, expected) => {
    expect(scrollToShow(mark, band)).toBe(expected);
  });
});
