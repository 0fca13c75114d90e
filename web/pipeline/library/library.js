/**
 * The page's sarv library: the database and the library channel are opened
 * once, when a page first loads this module, and every operation waits for
 * the opening. Where storage is unavailable each operation fails with the
 * opening error, which the page shows or logs.
 */
import { openLibraryChannel } from './library-channel.js';
import { openLibraryDatabase } from './library-db.js';
import { createLibraryStore } from './library-store.js';

const channel = openLibraryChannel();
const database = openLibraryDatabase();
// The opening may fail before any operation waits for it; each operation
// still fails with this error, so it need not be reported as unhandled.
database.catch(() => {});

const store = createLibraryStore(database, channel.announce);

/** All sarvs, newest first. */
export const listSarvs = store.listSarvs;
/** The shelf's records of all sarvs (no text, no parts), newest first, read on this thread. */
export const listShelfSarvs = store.listShelfSarvs;
/** One sarv's whole record, or undefined. */
export const getSarv = store.getSarv;
/** Resolves once this page's connection to the library is open; rejects with the opening error. */
export const libraryOpened = () => database.then(() => {});
/** Stores a sarv record, adding a new one; a stored position wins. Announces. */
export const putSarv = store.putSarv;
/** Stores a sarv record over the stored one, never bringing a removed sarv back; gives whether it did. Announces. */
export const updateSarv = store.updateSarv;
/** The stored sections of one sarv in index order, or only the first `count` of them. */
export const getSections = store.getSections;
/** Stores one section with the updated record in one transaction; fails for a removed sarv. Announces. */
export const saveSection = store.saveSection;
/** Removes a sarv with its sections. Announces. */
export const deleteSarv = store.deleteSarv;
/** Merges fields into a stored sarv record, silently. */
export const patchSarv = store.patchSarv;
/** Tells the other pages of the origin that the library changed. */
export const announceLibraryChange = channel.announce;
/**
 * Calls the handler with every library message of the other pages.
 * @type {(handler: (event: MessageEvent) => void) => void}
 */
export const onLibraryChange = channel.subscribe;
