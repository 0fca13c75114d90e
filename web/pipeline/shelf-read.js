/**
 * The shelf worker's reading of the library over plain IndexedDB (the worker imports no bare
 * module names): a connection to the library database, the shelf's records from it, and the
 * worker of its own that each read runs in.
 */
import { createLibraryStores, libraryDatabaseName, libraryDatabaseVersion } from './library-schema.js';
import { newestFirst, toShelfRecord } from './shelf-records.js';

/**
 * Opens the library database, creating its stores the first time, as the pages do. The
 * connection closes when another asks for a version change, so it never holds one up.
 * @param {IDBFactory} [factory]
 * @returns {Promise<IDBDatabase>}
 */
export function openLibraryConnection(factory = indexedDB) {
  return new Promise((resolve, reject) => {
    const opening = factory.open(libraryDatabaseName, libraryDatabaseVersion);
    opening.onupgradeneeded = () => createLibraryStores(opening.result);
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      database.onversionchange = () => database.close();
      resolve(database);
    };
  });
}

/**
 * Records read per request. One request for the whole library brings every text and part into
 * the worker at once, tens of megabytes for a few thousand sarvs; when the page goes, the worker
 * gives that memory back to the system, and the next page started in the same process waits
 * for it. Read in slices, the texts are let go as they come and the worker's memory stays small.
 */
export const recordsPerRequest = 200;

/**
 * Every sarv's shelf record, newest first, read in one transaction.
 * @param {IDBDatabase} database
 * @param {number} [perRequest]
 * @returns {Promise<import('./shelf-records.js').ShelfRecord[]>}
 */
export function readShelfRecords(database, perRequest = recordsPerRequest) {
  return new Promise((resolve, reject) => {
    const store = database.transaction('articles', 'readonly').objectStore('articles');
    const records = [];
    const readAfter = (range) => {
      const reading = store.getAll(range, perRequest);
      reading.onerror = () => reject(reading.error);
      reading.onsuccess = () => {
        const slice = reading.result;
        for (const record of slice) records.push(toShelfRecord(record));
        // Key order throughout, so that equal times keep the order one read of the store gives.
        if (slice.length < perRequest) resolve(records.sort(newestFirst));
        else readAfter(IDBKeyRange.lowerBound(slice[slice.length - 1].id, true));
      };
    };
    readAfter(null);
  });
}

/**
 * A failure as a worker posts it.
 * @param {unknown} error
 * @returns {{name: string, message: string}}
 */
export function describeFailure(error) {
  return { name: error?.name ?? 'Error', message: error?.message ?? String(error) };
}

/**
 * Reads the shelf's records in a worker started for this read alone and ended once it has
 * answered. A worker's heap keeps what its reads took in (every whole record: a read of a few
 * thousand sarvs grows it by tens of megabytes) until the worker ends, and giving that memory
 * back takes a hundred milliseconds and more. A long-lived reader gives it back when its page
 * goes, and the next page of the same renderer process waits for it before its first frame;
 * a reader of one read gives it back right after its answer, while the page stays.
 * @param {() => Worker} makeReader starts a worker that reads once and posts
 *   `{sarvs}` or `{error: {name, message}}`
 * @param {() => Promise<import('./shelf-records.js').ShelfRecord[]>} readHere reads on this
 *   thread, for when no reader can start or run
 * @returns {Promise<import('./shelf-records.js').ShelfRecord[]>}
 */
export function readInWorkerOfItsOwn(makeReader, readHere) {
  let reader;
  try {
    reader = makeReader();
  } catch {
    return readHere();
  }
  return new Promise((resolve, reject) => {
    reader.addEventListener('message', ({ data }) => {
      reader.terminate();
      if (data.error) reject(Object.assign(new Error(data.error.message), { name: data.error.name }));
      else resolve(data.sarvs);
    });
    reader.addEventListener('error', (event) => {
      event.preventDefault();
      reader.terminate();
      readHere().then(resolve, reject);
    });
  });
}
