import { describe, expect, it, vi } from 'vitest';
import { readInWorkerOfItsOwn } from './shelf-read.js';

/** A reader stand-in: at its start it posts `answer`, or fails to run when `answer` is 'fail'. */
class FakeReader extends EventTarget {
  constructor(answer) {
    super();
    this.terminated = false;
    queueMicrotask(() => {
      if (this.terminated) return;
      if (answer === 'fail') this.dispatchEvent(new Event('error', { cancelable: true }));
      else this.dispatchEvent(Object.assign(new Event('message'), { data: answer }));
    });
  }

  terminate() {
    this.terminated = true;
  }
}

describe('a read in a worker of its own', () => {
  const fromHere = [{ id: 'here', partCount: 0 }];
  const fromReader = [{ id: 'read', partCount: 2 }];

  it.each([
    ['gives the records the reader posted', { sarvs: fromReader }, { value: fromReader }, false],
    ['turns a posted failure into the platform error', { error: { name: 'QuotaExceededError', message: 'full' } }, { reason: { name: 'QuotaExceededError', message: 'full' } }, false],
    ['reads here when the reader fails to run', 'fail', { value: fromHere }, true],
  ])('%s, and ends the reader', async (_, answer, outcome, readsHere) => {
    const readers = [];
    const readHere = vi.fn(async () => fromHere);
    const read = () => readInWorkerOfItsOwn(() => readers[readers.push(new FakeReader(answer)) - 1], readHere);
    const results = await Promise.allSettled([read(), read()]);
    for (const result of results) {
      if (outcome.value) expect(result.value).toEqual(outcome.value);
      else expect(result.reason).toMatchObject(outcome.reason);
    }
    expect(readers).toHaveLength(2);
    expect(readers.every((reader) => reader.terminated)).toBe(true);
    expect(readHere).toHaveBeenCalledTimes(readsHere ? 2 : 0);
  });

  it('reads here when no reader can be started', async () => {
    const read = readInWorkerOfItsOwn(() => {
      throw new ReferenceError('Worker is not defined');
    }, async () => fromHere);
    await expect(read).resolves.toEqual(fromHere);
  });
});
