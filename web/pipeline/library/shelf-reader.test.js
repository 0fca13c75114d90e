import { describe, expect, it, vi } from 'vitest';
import { createShelfReader } from './shelf-reader.js';

/** A worker stand-in: answers each request with `answer(request)`, or fails to run with `fail()`. */
class FakeWorker extends EventTarget {
  constructor(answer) {
    super();
    this.answer = answer;
    this.terminated = false;
  }

  postMessage(request) {
    queueMicrotask(() => this.dispatchEvent(Object.assign(new Event('message'), { data: this.answer(request) })));
  }

  fail() {
    this.dispatchEvent(new Event('error', { cancelable: true }));
  }

  terminate() {
    this.terminated = true;
  }
}

describe('the page side of the shelf worker', () => {
  const fromHere = [{ id: 'here', partCount: 0 }];

  it('gives each request its own answer, and turns an answered failure into the platform error', async () => {
    let count = 0;
    const worker = new FakeWorker(({ id }) => (++count === 2 ? { id, error: { name: 'QuotaExceededError', message: 'full' } } : { id, sarvs: [{ id: `read ${id}` }] }));
    const readHere = vi.fn(async () => fromHere);
    const read = createShelfReader({ makeWorker: () => worker, readHere });
    const [first, second, third] = await Promise.allSettled([read(), read(), read()]);
    expect(first.value).toEqual([{ id: 'read 1' }]);
    expect(second.reason).toMatchObject({ name: 'QuotaExceededError', message: 'full' });
    expect(third.value).toEqual([{ id: 'read 3' }]);
    expect(readHere).not.toHaveBeenCalled();
  });

  it("gives the whole list of each answer, built from the worker's first list and the changes after it", async () => {
    const a = { id: 'a', title: 'A' };
    const b = { id: 'b', title: 'B' };
    const answers = [
      { sarvs: [a, b] },
      { changes: { changed: [{ id: 'b', title: 'B2' }], removed: [] } },
      { error: { name: 'UnknownError', message: 'busy' } },
      { changes: { changed: [{ id: 'c', title: 'C' }], removed: ['a'], order: ['c', 'b'] } },
    ];
    const worker = new FakeWorker(({ id }) => ({ id, ...answers[id - 1] }));
    const read = createShelfReader({ makeWorker: () => worker, readHere: async () => fromHere });
    expect(await read()).toEqual([a, b]);
    expect(await read()).toEqual([a, { id: 'b', title: 'B2' }]);
    await expect(read()).rejects.toMatchObject({ name: 'UnknownError' });
    expect(await read()).toEqual([{ id: 'c', title: 'C' }, { id: 'b', title: 'B2' }]);
  });

  it.each([
    ['a worker that cannot be made', () => () => { throw new Error('refused'); }],
    ['a worker that fails to run, with a request waiting', (worker) => () => {
      worker.postMessage = () => queueMicrotask(() => worker.fail());
      return worker;
    }],
  ])('%s leaves the reading to the page', async (_, makeWorker) => {
    const worker = new FakeWorker(() => {
      throw new Error('never answers');
    });
    const readHere = vi.fn(async () => fromHere);
    const read = createShelfReader({ makeWorker: makeWorker(worker), readHere });
    expect(await read()).toEqual(fromHere);
    expect(await read()).toEqual(fromHere);
    expect(readHere).toHaveBeenCalledTimes(2);
  });
});
