/** The IndexedDB database that every page of the origin shares for the sarv library. */
export const libraryDatabaseName = 'lumaro-reader';
export const libraryDatabaseVersion = 1;

/**
 * Creates the library's two stores in a new database: "articles" holds the sarv records by `id`,
 * and "chunks" the section WAVs under [article, index], so one sarv's sections lie together in
 * index order.
 * @param {IDBDatabase} database
 */
export function createLibraryStores(database) {
  database.createObjectStore('articles', { keyPath: 'id' });
  database.createObjectStore('chunks', { keyPath: ['article', 'index'] });
}
