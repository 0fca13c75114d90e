import { openDB } from 'idb';

/** The IndexedDB database that every page of the origin shares for the sarv library. */
export const libraryDatabaseName = 'lumaro-reader';

/**
 * Opens the library database, creating its two stores the first time:
 * "articles" holds the sarv records by `id`, and "chunks" the section WAVs
 * under [article, index], so one sarv's sections lie together in index order.
 * @returns {Promise<import('idb').IDBPDatabase>} rejects with the platform's
 *   error when storage is switched off or unavailable
 */
export async function openLibraryDatabase() {
  return openDB(libraryDatabaseName, 1, {
    upgrade(database) {
      database.createObjectStore('articles', { keyPath: 'id' });
      database.createObjectStore('chunks', { keyPath: ['article', 'index'] });
    },
  });
}
