import { sectionSummary } from '../sections/section-summary.js';
import { newestFirst, toShelfRecord } from './shelf-records.js';

/**
 * @typedef {object} SarvRecord one sarv of the library (store "articles")
 * @property {string} id
 * @property {string} title
 * @property {string} text
 * @property {string} source
 * @property {string} provider
 * @property {string} voice
 * @property {string} voiceName
 * @property {string} [model]
 * @property {string[]} parts
 * @property {number} completed
 * @property {number} [savedCount]
 * @property {number} duration
 * @property {number} position
 * @property {string} status
 * @property {string} [error]
 * @property {number} created
 * @property {number} [parallel]
 */

/**
 * @typedef {object} SectionChunk one recorded section (store "chunks")
 * @property {string} article the owning sarv's id
 * @property {number} index
 * @property {Blob} blob the section WAV
 * @property {[number, number][]} [words] word times within the section
 */

/**
 * What a write of a sarv's section or later state fails with once the sarv is no longer stored:
 * it was removed, perhaps by another page, while a run was recording it. Nothing is written then,
 * so a removed sarv never comes back.
 */
export class SarvRemovedError extends Error {
  /** @param {string} id */
  constructor(id) {
    super('This sarv was removed from the library.');
    this.name = 'SarvRemovedError';
    this.id = id;
  }
}

/**
 * Whether an error says that the sarv written to is no longer stored.
 * @param {unknown} error
 * @returns {boolean}
 */
export const isSarvRemoved = (error) => /** @type {{name?: string}} */ (error)?.name === 'SarvRemovedError';

/** The sections of one sarv from index `from` on: keys [id, from] to [id, +∞]. */
function sectionRange(id, from = 0) {
  return IDBKeyRange.bound([id, from], [id, Infinity]);
}

/**
 * A copy of `record` carrying the stored position when there is one. Runs
 * write back older copies of their record; this keeps them from undoing a
 * position that the player saved meanwhile.
 */
function withStoredPosition(record, stored) {
  const position = stored?.position ?? record.position;
  return position === undefined ? { ...record } : { ...record, position };
}

/**
 * Runs `work` in one read-write transaction and waits for it to commit.
 * Should any step fail, the transaction is aborted, so the steps before it
 * are not committed on their own; the step's error reaches the caller as it is.
 */
async function readWrite(database, storeNames, work) {
  const transaction = (await database).transaction(storeNames, 'readwrite');
  // The failure is reported through `work` or the await below; this only keeps
  // the early rejection of `done` from being reported as unhandled.
  transaction.done.catch(() => {});
  try {
    const result = await work(transaction);
    await transaction.done;
    return result;
  } catch (error) {
    try {
      transaction.abort();
    } catch {
      // Already aborted by the failed request, or the commit itself failed.
    }
    throw error;
  }
}

/**
 * The library operations over an opened database. Every write announces
 * only after its transaction has committed, so another page that reloads on
 * the announcement sees the new state.
 * @param {Promise<import('idb').IDBPDatabase>} database every operation waits
 *   for it and fails with its error when it cannot be opened
 * @param {() => void} announce tells the other pages that the library changed
 */
export function createLibraryStore(database, announce) {
  return {
    /**
     * All sarvs, newest `created` first; equal times keep key order.
     * @returns {Promise<SarvRecord[]>}
     */
    async listSarvs() {
      const records = await (await database).getAll('articles');
      return records.sort(newestFirst);
    },

    /**
     * The shelf's records of all sarvs (without text and parts), newest first. Reads the whole
     * records on this thread: the page asks its shelf worker for them and falls back to this.
     * @returns {Promise<import('./shelf-records.js').ShelfRecord[]>}
     */
    async listShelfSarvs() {
      const records = await (await database).getAll('articles');
      return records.map(toShelfRecord).sort(newestFirst);
    },

    /**
     * One sarv's whole record, or undefined when none is stored under the id.
     * @param {string} id
     * @returns {Promise<SarvRecord|undefined>}
     */
    async getSarv(id) {
      return (await database).get('articles', id);
    },

    /**
     * Stores a copy of the record, keeping a position already stored for it.
     * @param {SarvRecord} record
     * @returns {Promise<void>}
     */
    async putSarv(record) {
      await readWrite(database, 'articles', async ({ store }) => {
        const stored = await store.get(record.id);
        await store.put(withStoredPosition(record, stored));
      });
      announce();
    },

    /**
     * Stores a copy of the record over the stored one, keeping its position; a sarv no longer
     * stored is left removed. Announces only what it stored.
     * @param {SarvRecord} record
     * @returns {Promise<boolean>} whether the record was stored
     */
    async updateSarv(record) {
      const updated = await readWrite(database, 'articles', async ({ store }) => {
        const stored = await store.get(record.id);
        if (!stored) return false;
        await store.put(withStoredPosition(record, stored));
        return true;
      });
      if (updated) announce();
      return updated;
    },

    /**
     * The stored sections of one sarv in index order; empty when there are none.
     * @param {string} id
     * @param {number} [count] at most this many
     * @param {number} [from] the first index wanted
     * @returns {Promise<SectionChunk[]>}
     */
    async getSections(id, count, from = 0) {
      return (await database).getAll('chunks', sectionRange(id, from), count);
    },

    /**
     * Stores one section and, in the same transaction, the sarv's record with
     * its summary recomputed from every stored section. A sarv whose record is
     * not stored (removed while it was being recorded) gets nothing: the write
     * fails with `SarvRemovedError`.
     * @param {SarvRecord} record the caller's copy of the sarv
     * @param {number} index
     * @param {Blob} blob the section WAV
     * @param {[number, number][]} [words] word times; the chunk has none when absent
     * @returns {Promise<SarvRecord>} the record as stored; rejects with `SarvRemovedError`
     *   when the sarv is not stored
     */
    async saveSection(record, index, blob, words) {
      const saved = await readWrite(database, ['articles', 'chunks'], async (transaction) => {
        const articles = transaction.objectStore('articles');
        const chunks = transaction.objectStore('chunks');
        const stored = await articles.get(record.id);
        if (!stored) throw new SarvRemovedError(record.id);
        const chunk = { article: record.id, index, blob };
        if (words !== undefined) chunk.words = words;
        await chunks.put(chunk);
        const summary = sectionSummary(await chunks.getAll(sectionRange(record.id)));
        const next = withStoredPosition({ ...record, ...summary }, stored);
        await articles.put(next);
        return next;
      });
      announce();
      return saved;
    },

    /**
     * Removes a sarv and all its sections together; succeeds for an unknown id.
     * @param {string} id
     * @returns {Promise<void>}
     */
    async deleteSarv(id) {
      await readWrite(database, ['articles', 'chunks'], async (transaction) => {
        await transaction.objectStore('articles').delete(id);
        await transaction.objectStore('chunks').delete(sectionRange(id));
      });
      announce();
    },

    /**
     * Lays the given fields over the stored record; does nothing for an
     * unknown id. Silent: position saves happen every few seconds while
     * playing and must not make other pages reload their lists.
     * @param {string} id
     * @param {Partial<SarvRecord>} fields
     * @returns {Promise<void>}
     */
    async patchSarv(id, fields) {
      await readWrite(database, 'articles', async ({ store }) => {
        const stored = await store.get(id);
        if (stored) await store.put({ ...stored, ...fields });
      });
    },
  };
}
