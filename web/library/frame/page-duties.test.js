import { describe, expect, it } from 'vitest';
import { busyReporter, shouldSkipWaiting } from './page-duties.js';

describe('busyReporter', () => {
  it('sends each change once and the current state whenever forced', () => {
    const sent = [];
    let idle = true;
    const reportBusy = busyReporter({ idle: () => idle, send: async (busy) => sent.push(busy) });
    const steps = [
      [true, false, []],
      [false, false, [true]],
      [false, false, [true]],
      [false, true, [true, true]],
      [true, false, [true, true, false]],
      [true, true, [true, true, false, false]],
    ];
    for (const [nowIdle, force, expected] of steps) {
      idle = nowIdle;
      reportBusy(force);
      expect(sent).toEqual(expected);
    }
  });

  it('ignores a failed send and sends the next change', async () => {
    const sent = [];
    let idle = false;
    const reportBusy = busyReporter({
      idle: () => idle,
      send: (busy) => (sent.push(busy), Promise.reject(new Error('host gone'))),
    });
    reportBusy();
    idle = true;
    reportBusy();
    await Promise.resolve();
    expect(sent).toEqual([true, false]);
  });
});

describe('shouldSkipWaiting', () => {
  const ready = { waiting: true, controlled: true, sinceStartMs: 9999, idle: true };
  it.each([
    [ready, true],
    [{ ...ready, sinceStartMs: 10_000 }, false],
    [{ ...ready, waiting: false }, false],
    [{ ...ready, controlled: false }, false],
    [{ ...ready, idle: false }, false],
  ])('%j → %s', (facts, expected) => {
    expect(shouldSkipWaiting(facts)).toBe(expected);
  });
});
