import { describe, expect, it } from 'vitest';
import { base64Bytes } from './base64-bytes.js';

/** What the platform's own decoder gives, or the name of the error it throws. */
function platform(text) {
  try {
    return Uint8Array.from(atob(text), (character) => character.charCodeAt(0));
  } catch (error) {
    return error.name;
  }
}

function outcome(text) {
  try {
    return base64Bytes(text);
  } catch (error) {
    return error.name;
  }
}

describe('base64Bytes', () => {
  it('decodes every length of data, with each padding, as the platform does', () => {
    const data = Uint8Array.from({ length: 40 }, (_, i) => (i * 151 + 7) & 255);
    for (let length = 0; length <= data.length; length++) {
      const text = Buffer.from(data.subarray(0, length)).toString('base64');
      expect(base64Bytes(text)).toEqual(data.subarray(0, length));
    }
  });

  it.each([
    ['leftover bits in the last group', 'QR=='],
    ['leftover bits before one pad', 'QUJ='],
    ['a missing pad', 'QUI'],
    ['white space inside', 'QU JD\nRA=='],
    ['a character outside the alphabet', 'QU*D'],
    ['a pad inside the text', 'QU=DRA=='],
    ['three pads', 'Q==='],
    ['a character beyond Latin-1', 'QUJ\u0100'],
    ['a character whose low byte is in the alphabet', 'QUJ\u0141'],
    ['URL-safe characters', 'ab-_'],
  ])('gives what the platform gives for %s', (_, text) => {
    expect(outcome(text)).toEqual(platform(text));
  });
});
