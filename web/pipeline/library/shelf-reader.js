/**
 * The page's side of the shelf worker: asks it for the shelf's records, and reads them on the
 * page's own thread when no worker can run (one that fails to start, or a page without workers).
 */
import { createShelfMirror } from './shelf-changes.js';

/**
 * @param {{makeWorker: () => Worker, readHere: () => Promise<import('./shelf-records.js').ShelfRecord[]>}} ways
 *   how to start the worker, and how to read without one
 * @returns {() => Promise<import('./shelf-records.js').ShelfRecord[]>} reads the shelf's records
 *   as stored now; rejects with the reading's error
 */
export function createShelfReader({ makeWorker, readHere }) {
  const calls = new Map();
  let nextId = 1;
  let worker = null;
  // Every answer is taken in, even one no call waits for: the worker's next changes build on it.
  const mirror = createShelfMirror();
  try {
    worker = makeWorker();
  } catch {
    worker = null;
  }
  worker?.addEventListener('message', ({ data }) => {
    const sarvs = data.error ? null : data.changes ? mirror.apply(data.changes) : mirror.reset(data.sarvs);
    const call = calls.get(data.id);
    calls.delete(data.id);
    if (!call) return;
    if (data.error) call.reject(Object.assign(new Error(data.error.message), { name: data.error.name }));
    else call.resolve(sarvs);
  });
  // A worker that cannot run is given up for the page's life: what it was asked is read here.
  worker?.addEventListener('error', (event) => {
    event.preventDefault();
    worker.terminate();
    worker = null;
    for (const call of calls.values()) readHere().then(call.resolve, call.reject);
    calls.clear();
  });

  return function readShelf() {
    if (!worker) return readHere();
    return new Promise((resolve, reject) => {
      const id = nextId++;
      calls.set(id, { resolve, reject });
      worker.postMessage({ id });
    });
  };
}
