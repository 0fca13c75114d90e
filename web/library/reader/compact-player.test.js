import { describe, expect, it } from 'vitest';
import { seekTarget } from './compact-player.js';

describe('seekTarget', () => {
  it.each([
    ['back 15 from 10', 10 - 15, 60, 0],
    ['forward 15 from 5 before the end', 55 + 15, 60, 60],
    ['within the audio', 30.5, 60, 30.5],
    ['no duration yet', 15, NaN, null],
    ['a stream without end', 15, Infinity, null],
  ])('%s', (_, target, duration, expected) => {
    expect(seekTarget(target, duration)).toBe(expected);
  });
});
