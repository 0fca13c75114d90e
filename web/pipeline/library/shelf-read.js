/**
 * The shelf worker's reading of the library over plain IndexedDB (the worker imports no bare
 * module names): a connection to the library database and the shelf's records from it.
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
 * the reading worker at once, tens of megabytes for a few thousand sarvs. Read in slices, the
 * texts can be let go as they come, and the worker needs less memory at any one time.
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
