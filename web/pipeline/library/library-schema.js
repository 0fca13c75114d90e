/**
 * The library database's name, version and stores, shared by the page's connection (through
 * idb) and the shelf worker's own (plain IndexedDB). Every copy of the application opens this
 * database at this version and reads these stores, so none of it may change.
 */

/** The IndexedDB database that every page of the origin shares for the sarv library. */
export const libraryDatabaseName = 'lumaro-reader';

export const libraryDatabaseVersion = 1;

/**
 * Creates the two stores the first time the database is opened: "articles" holds the sarv
 * records by `id`, and "chunks" the section WAVs under [article, index], so one sarv's sections
 * lie together in index order.
 * @param {IDBDatabase} database the database in its upgrade
 */
export function createLibraryStores(database) {
  database.createObjectStore('articles', { keyPath: 'id' });
  database.createObjectStore('chunks', { keyPath: ['article', 'index'] });
}
