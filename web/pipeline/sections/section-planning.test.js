import { describe, expect, it } from 'vitest';
import { packText, planSections } from './section-planning.js';
import { maxTextLabel, maxTextLength } from './text-limits.js';
import { seededRandom } from '../../test-support/seeded-random.js';

// Written out here rather than taken from `\s`, so that the tests check the
// implementation's white space against the intended set.
const whiteSpace = [
  ' ', '\u00a0', '\u1680', '\u2000', '\u2001', '\u2002', '\u2003', '\u2004', '\u2005', '\u2006',
  '\u2007', '\u2008', '\u2009', '\u200a', '\u202f', '\u205f', '\u3000',
  '\t', '\n', '\v', '\f', '\r', '\u2028', '\u2029', '\ufeff',
];
const whiteSpaceSet = new Set(whiteSpace);
const isWhiteSpace = (char) => whiteSpaceSet.has(char);

/** The words of a text: maximal runs of characters that are not white space. */
function wordsOf(text) {
  const words = [];
  let word = '';
  for (const char of text) {
    if (!isWhiteSpace(char)) {
      word += char;
    } else if (word) {
      words.push(word);
      word = '';
    }
  }
  if (word) words.push(word);
  return words;
}

/** Words with every word longer than `max` cut into slices of `max` code units. */
function slicedWords(words, max) {
  return words.flatMap((word) => {
    const slices = [];
    for (let start = 0; start < word.length; start += max) slices.push(word.slice(start, start + max));
    return slices;
  });
}

/** A sentence of exactly `length` code units whose last word is no abbreviation. */
const sentence = (length) => `${'abcd '.repeat(length).slice(0, length - 5)}wxyz.`;

describe('limits', () => {
  it('names the text limit with en-US grouping', () => {
    expect([maxTextLength, maxTextLabel]).toEqual([250000, '250,000']);
  });
});

describe('packText', () => {
  it.each(['', '   ', ' \n \n\n\t ', '\r\n\u3000\ufeff'])('yields no pieces for a text without words (%j)', (text) => {
    expect(packText(text)).toEqual([]);
    expect(planSections(text)).toEqual([]);
  });

  it('turns every kind of white space into single spaces, but no other character', () => {
    const text = ` a${whiteSpace.join('b')}c \u200bd\u180ee\u0085f `;
    const words = ['a', ...Array(whiteSpace.length - 1).fill('b'), 'c', '\u200bd\u180ee\u0085f'];
    expect(packText(text)).toEqual([words.join(' ')]);
  });

  it('keeps a piece of exactly 0.6 × max open after its sentence and closes a longer one', () => {
    const open = sentence(390);
    const closed = sentence(391);
    expect(packText(`${open} Next one.`, 650)).toEqual([`${open} Next one.`]);
    expect(packText(`${closed} Next one.`, 650)).toEqual([closed, 'Next one.']);
    expect(packText(`${sentence(90)} Next.`, 150)).toEqual([`${sentence(90)} Next.`]);
    expect(packText(`${sentence(91)} Next.`, 150)).toEqual([sentence(91), 'Next.']);
  });

  it('cuts a word longer than max into slices of max and lets its rest open a piece', () => {
    const word = 'abcdefghij'.repeat(150);
    expect(packText(`Lead ${word} tail words. More`, 650)).toEqual([
      'Lead',
      word.slice(0, 650),
      word.slice(650, 1300),
      `${word.slice(1300)} tail words. More`,
    ]);
  });

  it('counts and cuts in UTF-16 code units, also inside a surrogate pair', () => {
    const word = '\u{1F600}'.repeat(400); // 800 code units
    const pieces = packText(word, 651);
    expect(pieces.map((piece) => piece.length)).toEqual([651, 149]);
    expect(pieces.join('')).toBe(word);
  });

  it('starts a new piece when the next word would pass max', () => {
    expect(packText('aaaa bbbb cccc', 9)).toEqual(['aaaa bbbb', 'cccc']);
    expect(packText('aaaa bbbbb', 9)).toEqual(['aaaa', 'bbbbb']);
  });
});

describe('planSections', () => {
  it('keeps a short text whole', () => {
    expect(planSections('Hello world.')).toEqual(['Hello world.']);
  });

  it('fills the first section with short sentences until it passes 108 characters', () => {
    const [one, two, three] = [sentence(60), sentence(60), sentence(60)];
    expect(planSections(`${one} ${two} ${three}`)).toEqual([`${one} ${two}`, three]);
  });

  it('cuts a long first sentence between words and continues it in the second section', () => {
    const long = sentence(300);
    const [first, second] = planSections(`${long} Short one.`);
    expect(first.length).toBeLessThanOrEqual(180);
    expect(`${first} ${second}`).toBe(`${long} Short one.`);
    expect(first.length + 1 + second.split(' ')[0].length).toBeGreaterThan(180);
  });

  it('ignores the line feeds of the text when it packs the later sections', () => {
    const lines = Array.from({ length: 10 }, (_, i) => `Line ${i} without a final mark`.padEnd(40, '-')).join('\n');
    // The first packing makes pieces of three lines; were the line feeds kept
    // between them, the second packing would close its section after 368
    // characters instead of holding all 409.
    expect(planSections(`${sentence(170)} ${lines}`)).toEqual([sentence(170), lines.replaceAll('\n', ' ')]);
  });
});

/** A random text of words, sentence marks, abbreviations, long words and all kinds of white space. */
function randomText(random) {
  const letters = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_\u00e9\u200b\u0085\u180e';
  const astral = ['\u{1F600}', '\u{1D4B3}', '\u{20000}'];
  const word = (length) =>
    Array.from({ length }, () => (random.next() < 0.1 ? random.pick(astral) : random.pick(letters))).join('');
  const tokens = [
    () => word(random.int(1, 10)),
    () => word(random.int(1, 10)) + random.pick(['.', '!', '?', '."', '?"', ',']),
    () => random.pick(['Mr', 'Mrs', 'Dr', 'St', 'vs', 'etc', 'Co', 'No', 'Fig', 'e.g', 'i.e', 'J', 'x', 'Taco']) + '.',
    () => `${random.int(0, 2000)}.${random.int(0, 9)}`,
    () => word(random.int(100, 1200)),
  ];
  const weights = [50, 25, 8, 4, 1];
  const separators = [...whiteSpace, ' ', ' ', ' ', ' ', '\n\n', '\r\n', ' \n '];
  const pieces = [random.pick(separators)];
  for (let count = random.int(0, 500); count > 0; count--) {
    let roll = random.int(1, 88);
    const kind = weights.findIndex((weight) => (roll -= weight) <= 0);
    pieces.push(tokens[kind](), random.pick(separators));
  }
  return pieces.join('');
}

/** Pieces that are empty, too long, or not words joined by single spaces. */
const badPieces = (pieces, max) =>
  pieces.filter((piece) => piece.length === 0 || piece.length > max || wordsOf(piece).join(' ') !== piece);

describe('for any text', () => {
  const texts = Array.from({ length: 300 }, (_, seed) => [seed, randomText(seededRandom(seed))]);

  it.each([650, 450, 180, 150, 12])('packText with max %i keeps every word, in order, within the limit', (max) => {
    for (const [seed, text] of texts) {
      const pieces = packText(text, max);
      expect(badPieces(pieces, max), `seed ${seed}`).toEqual([]);
      expect(wordsOf(pieces.join(' ')), `seed ${seed}`).toEqual(slicedWords(wordsOf(text), max));
      // A piece only closes early when it has passed 0.6 × max at a sentence end.
      const closedEarly = pieces.filter((piece, i) => {
        const nextWord = pieces[i + 1]?.split(' ')[0];
        return nextWord !== undefined && piece.length + 1 + nextWord.length <= max && piece.length * 5 <= max * 3;
      });
      expect(closedEarly, `seed ${seed}`).toEqual([]);
    }
  });

  it('planSections keeps every word, in order, with a first section of at most 180', () => {
    for (const [seed, text] of texts) {
      const sections = planSections(text);
      expect(badPieces(sections.slice(0, 1), 180), `seed ${seed}`).toEqual([]);
      expect(badPieces(sections, 450), `seed ${seed}`).toEqual([]);
      expect(sections[0], `seed ${seed}`).toBe(packText(text, 180)[0]);
      expect(wordsOf(sections.join(' ')), `seed ${seed}`).toEqual(slicedWords(wordsOf(text), 180));
    }
  });
});
