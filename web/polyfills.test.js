import { describe, expect, it } from 'vitest';
import { arrayBufferTransfer, promiseWithResolvers, readableStreamValues } from './polyfills.js';

function countingStream(chunks) {
  const stream = new ReadableStream({
    pull(controller) {
      if (chunks.length) controller.enqueue(chunks.shift());
      else controller.close();
    },
    cancel() {
      stream.cancelled = true;
    },
  });
  stream.cancelled = false;
  return stream;
}

describe('polyfills', () => {
  it('iterates a ReadableStream to its end and releases it', async () => {
    const stream = countingStream(['a', 'b', 'c']);
    const seen = [];
    for await (const chunk of readableStreamValues.call(stream)) seen.push(chunk);
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(stream.locked).toBe(false);
    expect(stream.cancelled).toBe(false);
  });

  it.each([
    [undefined, true],
    [{ preventCancel: true }, false],
  ])('leaving the loop early with options %j cancels: %s', async (options, cancelled) => {
    const stream = countingStream(['a', 'b', 'c']);
    for await (const chunk of readableStreamValues.call(stream, options)) if (chunk === 'a') break;
    expect(stream.cancelled).toBe(cancelled);
    expect(stream.locked).toBe(false);
  });

  it('passes a stream error on', async () => {
    const stream = new ReadableStream({ pull: (controller) => controller.error(new Error('broken')) });
    const reading = (async () => {
      for await (const chunk of readableStreamValues.call(stream)) void chunk;
    })();
    await expect(reading).rejects.toThrow('broken');
  });

  it('gives a promise with its resolvers', async () => {
    const first = promiseWithResolvers.call(Promise);
    first.resolve(5);
    await expect(first.promise).resolves.toBe(5);
    const second = promiseWithResolvers.call(Promise);
    second.reject(new Error('no'));
    await expect(second.promise).rejects.toThrow('no');
  });

  it.each([
    [undefined, [1, 2, 3, 4]],
    [2, [1, 2]],
    [6, [1, 2, 3, 4, 0, 0]],
  ])('transfers an ArrayBuffer to length %j and detaches the original', (length, bytes) => {
    const original = Uint8Array.of(1, 2, 3, 4).buffer;
    const moved = arrayBufferTransfer.call(original, length);
    expect(Array.from(new Uint8Array(moved))).toEqual(bytes);
    expect(original.byteLength).toBe(0);
  });
});
