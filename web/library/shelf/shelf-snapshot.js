/**
 * The shelf's first records as last drawn, kept in the page's local storage so that the next
 * start draws the first view of the shelf at once, before the library has been read. It is
 * derived data only: the library's read replaces it as soon as it comes, and every action reads
 * its sarv from the library by id.
 */
import { isShelfRecord, toShelfRecord } from '../../pipeline/library/shelf-records.js';

export const shelfSnapshotKey = 'quillo-shelf';

/**
 * Records kept: more than the shelf draws before its first frame, and few enough to cost the
 * page's storage, which every start reads at once, next to nothing.
 */
export const snapshotSize = 48;

/** Changes of the shelf within this long are kept in one write. */
export const snapshotWriteDelay = 100;

/** The snapshot's text for a list of records, whole or the shelf's. */
export function snapshotText(sarvs) {
  const kept = sarvs.slice(0, snapshotSize).map((record) => (isShelfRecord(record) ? record : toShelfRecord(record)));
  return JSON.stringify({ version: 1, sarvs: kept });
}

/**
 * The records of a snapshot's text; null for no snapshot, or one this page cannot read.
 * @param {string|null} text
 * @returns {import('../../pipeline/library/shelf-records.js').ShelfRecord[] | null}
 */
export function snapshotRecords(text) {
  if (typeof text !== 'string') return null;
  try {
    const { version, sarvs } = JSON.parse(text);
    const usable = version === 1 && Array.isArray(sarvs) && sarvs.every((record) => typeof record?.id === 'string' && isShelfRecord(record));
    return usable ? sarvs : null;
  } catch {
    return null;
  }
}

/**
 * @param {Storage|null} storage the page's local storage; null where the browser refuses it
 * @param {() => boolean} [hidden] whether the page is hidden now
 * @returns {{read: () => import('../../pipeline/library/shelf-records.js').ShelfRecord[] | null, keep: (sarvs: object[]) => void, flush: () => void}}
 *   `read` gives the snapshot kept by an earlier page; `keep` stores the shelf's list a little
 *   later, when it shows something else than the snapshot (at once while the page is hidden:
 *   nothing is drawn then, and a hidden page may end without another event); `flush` stores a
 *   list kept back at once, as the page goes away
 */
export function createShelfSnapshot(storage, hidden = () => false) {
  let written = null;
  let pending = null;
  let timer = null;

  function write() {
    timer = null;
    const text = snapshotText(pending);
    pending = null;
    if (text === written) return;
    written = text;
    try {
      storage?.setItem(shelfSnapshotKey, text);
    } catch {
      // A full storage keeps no snapshot rather than an outdated one; starts read the library.
      try {
        storage?.removeItem(shelfSnapshotKey);
      } catch {
        // Storage refused altogether: there is no snapshot to leave behind.
      }
    }
  }

  function flush() {
    if (pending === null) return;
    clearTimeout(timer);
    write();
  }

  return {
    read() {
      let text = null;
      try {
        text = storage?.getItem(shelfSnapshotKey) ?? null;
      } catch {
        return null;
      }
      written = text;
      return snapshotRecords(text);
    },
    keep(sarvs) {
      pending = sarvs;
      if (hidden()) flush();
      else timer ??= setTimeout(write, snapshotWriteDelay);
    },
    flush,
  };
}

/**
 * Stores the snapshot's kept-back list when the page is hidden or goes away: the application
 * hides its pages before it ends them, and a page that is ended gets no other event.
 * @param {{flush: () => void}} snapshot
 * @param {Window} win
 * @param {Document} doc
 */
export function flushSnapshotOnLeaving(snapshot, win, doc) {
  win.addEventListener('pagehide', () => snapshot.flush());
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') snapshot.flush();
  });
}
