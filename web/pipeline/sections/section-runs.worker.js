/**
 * Reads a sarv's stored sections from one index on and joins their samples a run at a time, off
 * the page. Every section read back from the database and every slice of one is a Blob that the
 * browser keeps registered until the engine collects it, and small objects can wait many opens
 * for that: here they all go when the page ends the worker, and only the joined runs live on.
 *
 * Request: {id, from}. Reply: {chunks: [{index, size, words?}] (every section stored from `from`
 * on, in index order), runs: [{samples: Blob, sizes: number[]}] (the sections from `from` on that
 * can be played: contiguous, each a WAV of at least a header)} or {error: message}.
 */
import { joinSamples } from './section-audio.js';
import { openLibraryConnection } from '../library/shelf-read.js';

// Sections read at a time, so that the page's own reads wait for one batch at most.
const batchSize = 200;
// Sections joined into one part of the page's later joins.
const runLength = 64;

const settled = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

async function* storedSections(database, id, from) {
  let lower = IDBKeyRange.bound([id, from], [id, Infinity]);
  for (;;) {
    const batch = await settled(database.transaction('chunks').objectStore('chunks').getAll(lower, batchSize));
    yield* batch;
    if (batch.length < batchSize) return;
    lower = IDBKeyRange.bound([id, batch.at(-1).index], [id, Infinity], true);
  }
}

self.addEventListener('message', async ({ data: { id, from } }) => {
  try {
    const database = await openLibraryConnection();
    const chunks = [];
    const runs = [];
    let run = [];
    let playable = true;
    const endRun = () => {
      if (run.length > 0) runs.push({ samples: joinSamples(run), sizes: run.map((wav) => wav.size) });
      run = [];
    };
    for await (const { index, blob, words } of storedSections(database, id, from)) {
      chunks.push({ index, size: blob?.size, ...(words !== undefined ? { words } : {}) });
      playable &&= index === from + chunks.length - 1 && blob instanceof Blob && blob.size >= 44;
      if (!playable) continue;
      run.push(blob);
      if (run.length === runLength) endRun();
      // The sections read and sliced so far hold their registrations until the worker's heap is
      // collected: where the shell lets it, that happens every batch rather than all at the end.
      if (chunks.length % batchSize === 0) self.gc?.();
    }
    endRun();
    database.close();
    self.postMessage({ chunks, runs });
  } catch (error) {
    self.postMessage({ error: error?.message || 'The sections could not be read.' });
  }
});
