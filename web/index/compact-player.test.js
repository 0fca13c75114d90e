import { describe, expect, it } from 'vitest';
import { formatClock, seekTarget } from './compact-player.js';

describe('formatClock', () => {
  it.each([
    [0, '0:00'],
    [4.9, '0:04'],
    [247, '4:07'],
    [4530, '75:30'],
    [-3, '0:00'],
    [NaN, '0:00'],
    [Infinity, '0:00'],
  ])('%s s reads %s', (seconds, expected) => {
    expect(formatClock(seconds)).toBe(expected);
  });
});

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
