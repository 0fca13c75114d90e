/**
 * The whole record of a sarv that the shelf hands over: the shelf's records carry no text and no
 * parts, so opening, continuing or saving the text of a sarv reads it from the library first.
 */
import { getSarv } from '../../pipeline/library/library.js';
import { isShelfRecord } from '../../pipeline/library/shelf-records.js';
import { actions } from '../frame/page-state.js';

/**
 * The sarv's whole record; a whole record is given back as it is. Null when the sarv is no longer
 * stored: the shelf showed a sarv that another page removed, and is brought in step.
 * @param {object} record the shelf's record of the sarv, or its whole record
 * @returns {Promise<import('../../pipeline/library/library-store.js').SarvRecord | null>}
 */
export async function wholeSarv(record) {
  if (!isShelfRecord(record)) return record;
  const stored = await getSarv(record.id);
  if (stored !== undefined) return stored;
  actions.reloadLibrary().catch(() => {});
  return null;
}
