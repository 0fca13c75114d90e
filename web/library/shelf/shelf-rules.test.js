import { describe, expect, it } from 'vitest';
import { cardState, listenLabel, progressValue, recordedPercent } from './card-state.js';
import { cassetteColor, cassetteColors, imprintMinutes } from './cassette.js';

describe('cassetteColor', () => {
  it.each([
    ['abc', '#b8654c'],
    ['a', '#607aa5'],
    ['', '#b8654c'],
    // Long ids overflow 32 bits many times over; the hash stays unsigned.
    ['3f1c9a52-7d0e-4b8a-9c61-2e5f8d4a7b10', cassetteColors[hashOf('3f1c9a52-7d0e-4b8a-9c61-2e5f8d4a7b10') % 6]],
    // One astral character counts once, with its first code unit (0xd83d): 55357 mod 6 = 1.
    ['😀', '#607aa5'],
  ])('%j → %s', (id, colour) => {
    expect(cassetteColor(id)).toBe(colour);
  });
});

/** The hash written out with big integers, so the reference cannot share a 32-bit slip. */
function hashOf(id) {
  let h = 0n;
  for (const character of id) h = (h * 31n + BigInt(character.charCodeAt(0))) % 2n ** 32n;
  return Number(h);
}

describe('imprintMinutes', () => {
  it.each([
    [20, 1],
    [150, 3],
    [89, 1],
    [0, 1],
    [undefined, 1],
    [3600, 60],
  ])('%s s → %s MIN', (duration, minutes) => {
    expect(imprintMinutes(duration)).toBe(minutes);
  });
});

describe('listenLabel', () => {
  it.each([
    [0.5, 60, 'Play'],
    [10, 60, 'Resume'],
    [59.2, 60, 'Play'],
    [58.9, 60, 'Resume'],
    [1, 60, 'Play'],
    [10, undefined, 'Play'],
    [undefined, 60, 'Play'],
  ])('position %s of %s → %s', (position, duration, label) => {
    expect(listenLabel(position, duration)).toBe(label);
  });
});

describe('recordedPercent', () => {
  it.each([
    [{ parts: Array(8), completed: 3, savedCount: 3 }, 37],
    [{ parts: Array(8), completed: 1, savedCount: 3 }, 37],
    [{ parts: Array(8), completed: 3 }, 37],
    [{ parts: Array(3), completed: 3, savedCount: 3 }, 100],
    [{ parts: [], completed: 0 }, 0],
    [{ completed: 2 }, 0],
    [{ parts: Array(4) }, 0],
  ])('%j → %s%', (record, percent) => {
    expect(recordedPercent(record)).toBe(percent);
  });
});

describe('cardState', () => {
  it.each([
    [{ id: 'a', status: 'ready' }, 'a', 'ready'],
    [{ id: 'a', status: 'generating' }, 'a', 'generating'],
    [{ id: 'a', status: 'paused' }, 'a', 'generating'],
    [{ id: 'a', status: 'generating' }, null, 'unfinished'],
    [{ id: 'a', status: 'paused' }, 'b', 'unfinished'],
  ])('%j with run %s → %s', (record, generatingId, state) => {
    expect(cardState(record, generatingId)).toBe(state);
  });

  it.each([
    [{ id: 'a', status: 'generating' }, null, 'elsewhere'],
    [{ id: 'a', status: 'paused' }, 'a', 'generating'],
    [{ id: 'a', status: 'ready' }, null, 'ready'],
    [{ id: 'b', status: 'generating' }, null, 'unfinished'],
  ])('%j with run %s while another page records "a" → %s', (record, generatingId, state) => {
    expect(cardState(record, generatingId, new Set(['a']))).toBe(state);
  });
});

describe('progressValue', () => {
  it.each([
    [30, 60, 50],
    [0, 0, 0],
    [3, 0, 0],
    [Number.NaN, 60, 0],
    [5, 1, 500],
  ])('%s of %s → %s', (value, max, percent) => {
    expect(progressValue(value, max)).toBe(percent);
  });
});
