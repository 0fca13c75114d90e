import { openDB } from 'idb';
import { createLibraryStores, libraryDatabaseName, libraryDatabaseVersion } from './library-schema.js';

export { libraryDatabaseName } from './library-schema.js';

/**
 * Opens the library database, creating its two stores the first time.
 * @returns {Promise<import('idb').IDBPDatabase>} rejects with the platform's
 *   error when storage is switched off or unavailable
 */
export async function openLibraryDatabase() {
  return openDB(libraryDatabaseName, libraryDatabaseVersion, {
    upgrade(database) {
      createLibraryStores(database);
    },
  });
}
