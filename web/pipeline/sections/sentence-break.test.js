import { describe, expect, it } from 'vitest';
import { sentenceBreak } from './sentence-break.js';

const sentencesOf = (text) => text.split(sentenceBreak);

describe('sentenceBreak', () => {
  it.each([
    ['after a plain period', 'Dr. Smith arrived. He sat down.', ['Dr. Smith arrived.', 'He sat down.']],
    ['after a year', 'It was in 1999. Then it ended.', ['It was in 1999.', 'Then it ended.']],
    ['not inside a number', 'It rose 3.5 percent. Then it fell.', ['It rose 3.5 percent.', 'Then it fell.']],
    ['after ! and ?', 'Why? Because! Fine.', ['Why?', 'Because!', 'Fine.']],
    ['not when a quotation mark follows the mark', 'She asked "Why?" and left. Fine.', ['She asked "Why?" and left.', 'Fine.']],
    ['at a line feed without a mark', 'A heading\nThe body.', ['A heading', 'The body.']],
    ['at the line feed of CR LF, leaving the CR', 'A heading\r\nThe body.', ['A heading\r', 'The body.']],
    ['at a run of line feeds after other white space', 'One  \n\n Two', ['One  ', ' Two']],
    ['over the whole white-space run after a mark', 'One. \t\n\n Two', ['One.', 'Two']],
    ['after a period followed by a no-break space', 'One.\u00a0Two', ['One.', 'Two']],
    ['after a period followed by U+FEFF', 'One.\ufeffTwo', ['One.', 'Two']],
    ['not at a zero-width space, which is not white space', 'One.\u200bTwo', ['One.\u200bTwo']],
    ['after a token that does not start at a word boundary', 'A taco. A casino. A Taco. x_Dr. 3St. End', ['A taco.', 'A casino.', 'A Taco.', 'x_Dr.', '3St.', 'End']],
    ['after a token of other case', 'Ask mr. Lee. Or DR. Who. Or NO. End', ['Ask mr.', 'Lee.', 'Or DR.', 'Who.', 'Or NO.', 'End']],
  ])('divides %s', (_, text, sentences) => {
    expect(sentencesOf(text)).toEqual(sentences);
  });

  it.each([
    'So did I. Then we left.',
    'See Fig. 3 below.',
    'Mr. Mrs. Ms. Dr. Prof. Sr. Jr. St. vs. etc. Inc. Ltd. Co. No. Fig. e.g. i.e. done',
    'J. R. Tolkien and B. Z. wrote (Dr. Who) and "St. Ives"',
    'a. b. c. x. y. z. A. B. Z. start',
  ])('does not divide after abbreviations and initials: %s', (text) => {
    expect(sentencesOf(text)).toEqual([text]);
  });
});
