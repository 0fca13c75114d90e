/**
 * The shelf worker's reading of the library over plain IndexedDB (the worker imports no bare
 * module names): its own connection to the library database and the shelf's records from it.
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
 * Every sarv's shelf record, newest first, read in one transaction.
 * @param {IDBDatabase} database
 * @returns {Promise<import('./shelf-records.js').ShelfRecord[]>}
 */
export function readShelfRecords(database) {
  return new Promise((resolve, reject) => {
    const reading = database.transaction('articles', 'readonly').objectStore('articles').getAll();
    reading.onerror = () => reject(reading.error);
    reading.onsuccess = () => resolve(reading.result.map(toShelfRecord).sort(newestFirst));
  });
}
