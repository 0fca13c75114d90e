import { describe, expect, it } from 'vitest';
import { safeFileName } from './downloads.js';
import { formatTime, playbackStatusText, playFailureText, startPosition, unplayableTexts } from './player-rules.js';

describe('formatTime', () => {
  it.each([
    [0, '0:00'],
    [75.9, '1:15'],
    [3725, '62:05'],
    [59.999, '0:59'],
    [4.9, '0:04'],
    [247, '4:07'],
    [4530, '75:30'],
    [-3, '0:00'],
    [Number.NaN, '0:00'],
    [Number.POSITIVE_INFINITY, '0:00'],
    [undefined, '0:00'],
  ])('%s → %s', (seconds, text) => {
    expect(formatTime(seconds)).toBe(text);
  });
});

describe('startPosition', () => {
  it.each([
    [{ status: 'ready', position: 59.2, duration: 60 }, 0],
    [{ status: 'ready', position: 58.9, duration: 60 }, 58.9],
    [{ status: 'ready', position: 60, duration: 60 }, 0],
    [{ status: 'paused', position: 60, duration: 60 }, 60],
    [{ status: 'ready', duration: 60 }, 0],
    [{ status: 'ready', position: 12 }, 12],
  ])('%j → %s', (record, position) => {
    expect(startPosition(record)).toBe(position);
  });
});

describe('playbackStatusText', () => {
  it.each([
    [{ id: 'a', status: 'generating' }, { waiting: true, generatingId: 'a' }, 'Buffering…'],
    [{ id: 'a', status: 'ready' }, { waiting: true, generatingId: null }, 'Buffering…'],
    [{ id: 'a', status: 'generating' }, { waiting: false, generatingId: 'a' }, 'Still recording…'],
    [{ id: 'a', status: 'generating' }, { waiting: false, generatingId: null }, 'Recording paused.'],
    [{ id: 'a', status: 'paused' }, { waiting: false, generatingId: 'b' }, 'Recording paused.'],
    [{ id: 'a', status: 'ready' }, { waiting: false, generatingId: null }, ''],
  ])('%j while %j → %j', (record, playback, text) => {
    expect(playbackStatusText(record, playback)).toBe(text);
  });
});

describe('playFailureText', () => {
  it.each([
    [new DOMException('The play() request was interrupted by a call to pause().', 'AbortError'), null],
    [new DOMException('Failed to load because no supported source was found.', 'NotSupportedError'), unplayableTexts.damaged],
    [new DOMException("play() failed because the user didn't interact with the document first.", 'NotAllowedError'), unplayableTexts.refused],
    [new Error('anything else'), unplayableTexts.refused],
    [undefined, unplayableTexts.refused],
  ])('%s', (error, text) => {
    expect(playFailureText(error)).toBe(text);
  });
});

describe('safeFileName', () => {
  it.each([
    ['The Long Read: Part 2', 'The Long Read Part 2'],
    ['../../etc/passwd', 'etcpasswd'],
    ['a/b\\c:d*e?f"g<h>i|j\u0000k', 'abcdefghijk'],
    ['  spaced  ', 'spaced'],
    ['?!…—.', 'lumaro-reader'],
    ['', 'lumaro-reader'],
    ['Café Ünïcode 北京 ٣', 'Café Ünïcode 北京 ٣'],
    ['tab\there', 'tabhere'],
    ['snake_case-name', 'snake_case-name'],
  ])('%j → %j', (title, name) => {
    expect(safeFileName(title)).toBe(name);
  });

  it('keeps the first 80 characters, and never half of an astral one', () => {
    expect(safeFileName('x'.repeat(200))).toBe('x'.repeat(80));
    const astral = '𝐀'.repeat(100);
    expect([...safeFileName(astral)]).toHaveLength(80);
    expect(safeFileName(astral)).toBe('𝐀'.repeat(80));
  });
});
