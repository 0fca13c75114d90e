/**
 * What the pages and workers use but Chromium 102 (Qt WebEngine 6.4) lacks:
 * async iteration of ReadableStream (the phonemizer reads its dictionary
 * that way), Promise.withResolvers and ArrayBuffer.prototype.transfer.
 * Import it first, before any module that needs them.
 */

/**
 * ReadableStream.prototype.values: reads the stream to its end; leaving the
 * loop early cancels the stream unless `preventCancel` is set.
 * @this {ReadableStream}
 * @param {{ preventCancel?: boolean }} [options]
 */
export async function* readableStreamValues(options) {
  const preventCancel = Boolean(options?.preventCancel);
  const reader = this.getReader();
  let ended = false;
  try {
    for (;;) {
      let step;
      try {
        step = await reader.read();
      } catch (error) {
        ended = true;
        throw error;
      }
      if (step.done) {
        ended = true;
        return;
      }
      yield step.value;
    }
  } finally {
    if (!ended && !preventCancel) await reader.cancel();
    reader.releaseLock();
  }
}

/**
 * Promise.withResolvers: a promise with its resolve and reject functions.
 * @this {PromiseConstructor}
 */
export function promiseWithResolvers() {
  let resolve;
  let reject;
  const promise = new this((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * ArrayBuffer.prototype.transfer: moves the bytes into a new buffer of the
 * given length (cut or zero-filled) and detaches this one.
 * @this {ArrayBuffer}
 * @param {number} [newLength]
 */
export function arrayBufferTransfer(newLength = this.byteLength) {
  const length = Math.trunc(Number(newLength)) || 0;
  if (length < 0) throw new RangeError('Invalid array buffer length');
  // Transferring through structuredClone is the one way to detach a buffer here.
  const moved = structuredClone(this, { transfer: [this] });
  if (length === moved.byteLength) return moved;
  const resized = new ArrayBuffer(length);
  new Uint8Array(resized).set(new Uint8Array(moved, 0, Math.min(length, moved.byteLength)));
  return resized;
}

function define(target, key, value) {
  if (target && !(key in target)) Object.defineProperty(target, key, { value, writable: true, configurable: true });
}

define(globalThis.ReadableStream?.prototype, 'values', readableStreamValues);
define(globalThis.ReadableStream?.prototype, Symbol.asyncIterator, globalThis.ReadableStream?.prototype.values);
define(Promise, 'withResolvers', promiseWithResolvers);
define(ArrayBuffer.prototype, 'transfer', arrayBufferTransfer);
