/**
 * The shelf's records: a sarv record without its text and its parts, which are most of its size
 * and which no card shows. Reading thousands of whole records costs the page seconds; the shelf
 * and the routing work on these, and whatever needs the text reads the whole record by id.
 */

/**
 * @typedef {Omit<import('./library-store.js').SarvRecord, 'text'|'parts'> & {partCount: number}} ShelfRecord
 */

/**
 * The shelf's record of a sarv: every field but `text` and `parts`, with the number of parts.
 * @param {import('./library-store.js').SarvRecord} record
 * @returns {ShelfRecord}
 */
export function toShelfRecord(record) {
  const { text, parts, ...rest } = record;
  return { ...rest, partCount: Array.isArray(parts) ? parts.length : 0 };
}

/**
 * Whether a record is the shelf's (without text and parts) rather than a whole one.
 * @param {object} record
 */
export function isShelfRecord(record) {
  return typeof record.partCount === 'number' && !('text' in record) && !('parts' in record);
}

/** The library's order: newest `created` first; equal times keep the order they came in. */
export const newestFirst = (a, b) => b.created - a.created;
