/**
 * Stores the open sarv's listening position as the user listens, so every sarv resumes where it
 * was left. Saves are silent (other pages are not told) and their failures are ignored.
 *
 * Page state read and written: `openRecord`, `lastPositionSave`, `positionWaiting`, `knownPositions`,
 * `librarySarvs` (the positions of its records).
 */
import { patchSarv } from '../../pipeline/library/library.js';
import { forgetLeftPosition, noteLeftPosition } from './left-positions.js';
import { page, state } from '../frame/page-state.js';
import { pageStorage } from '../frame/preferences.js';

const periodicSaveMs = 3000;

/**
 * The open sarv's record with its position taken from the element now; null while there is none
 * to take. The time of a source still loading is not a listening position.
 */
function takePosition() {
  const record = state.openRecord;
  const audio = page.audio;
  if (!record || !audio || page.player?.replacing || !Number.isFinite(audio.currentTime)) return null;
  record.position = audio.currentTime;
  state.knownPositions.set(record.id, record.position);
  listPosition(record.id, record.position);
  return record;
}

/**
 * Gives the shelf's record of the sarv the position just taken, so that its card, drawn anew
 * once the sarv is no longer open, offers Resume or Play from it. A new record, as the shelf
 * draws again only the cards whose record was replaced.
 */
function listPosition(id, position) {
  const at = state.librarySarvs.findIndex((sarv) => sarv.id === id);
  if (at >= 0 && state.librarySarvs[at].position !== position) state.librarySarvs[at] = { ...state.librarySarvs[at], position };
}

/**
 * Keeps the positions of a reading of the shelf from the library for the sarvs whose position
 * this page has not taken: one it took is newer than any stored, even if the reading began later.
 * @param {{id: string, position?: number}[]} records
 */
export function noteStoredPositions(records) {
  for (const { id, position } of records) {
    if (!state.knownPositions.has(id)) state.knownPositions.set(id, Number.isFinite(position) ? position : 0);
  }
}

/**
 * The records of a reading of the shelf with the positions this page took since, which the
 * library may not hold yet (a position waits to be written until the next sarv plays).
 * @template {{id: string, position?: number}} T
 * @param {T[]} records
 * @returns {T[]}
 */
export function withTakenPositions(records) {
  return records.map((record) => {
    const known = state.knownPositions.get(record.id);
    const stored = Number.isFinite(record.position) ? record.position : 0;
    return known === undefined || known === stored ? record : { ...record, position: known };
  });
}

/**
 * The sarv's position as the library holds it, or will once this page's writes are done;
 * undefined when the page does not know it.
 * @param {string} id
 * @returns {number|undefined}
 */
export const knownPosition = (id) => state.knownPositions.get(id);

/** @returns {Promise<boolean>} whether the position was written; never rejects */
async function writePosition(record) {
  try {
    await patchSarv(record.id, { position: record.position });
    return true;
  } catch {
    // A lost position save costs a few seconds of listening at most; the next one catches up.
    return false;
  }
}

/**
 * Stores the open sarv's position. Skipped while the player replaces its source.
 * @returns {Promise<void>} never rejects
 */
export async function savePosition() {
  const record = takePosition();
  if (record) await writePosition(record);
}

/**
 * Takes the open sarv's position now and stores it once `later` settles: writing a long record
 * copies all its text on the page's thread, which must not hold up the next sarv's first sound.
 * An open of that sarv meanwhile reads its record after the write (`positionWritten`).
 * @param {Promise<unknown>} later
 */
export function savePositionLater(later) {
  const record = takePosition();
  if (!record) return;
  const waiting = { id: record.id, record };
  waiting.written = later
    .catch(() => {})
    .then(() => writePosition(record))
    .then(() => {
      if (state.positionWaiting === waiting) state.positionWaiting = null;
    });
  state.positionWaiting = waiting;
}

/**
 * Stores the open sarv's position and the one that waits for the next sarv's audio: the page is
 * hidden or going. Each is noted for the next start too, as the write may go with the page.
 * @param {Storage|null} storage
 */
function storeOnLeaving(storage) {
  const records = [state.positionWaiting?.record, takePosition()].filter(Boolean);
  for (const { id, position } of records) {
    noteLeftPosition(storage, id, position);
    void writePosition({ id, position }).then((written) => written && forgetLeftPosition(storage, id, position));
  }
}

/**
 * Resolves once a position of the sarv that waits to be stored is written; at once when none waits.
 * @param {string} id
 * @returns {Promise<void>}
 */
export const positionWritten = (id) => (state.positionWaiting?.id === id ? state.positionWaiting.written : Promise.resolve());

/**
 * Saves the position every few seconds while playing, on pause, seek and end, and when the page
 * is hidden or left.
 * @param {HTMLMediaElement} audio
 * @param {{win?: Window, doc?: Document, now?: () => number, storage?: Storage|null}} [context]
 */
export function bindPositionSaving(audio, { win = window, doc = document, now = () => Date.now(), storage = pageStorage() } = {}) {
  const save = () => void savePosition();
  const leave = () => storeOnLeaving(storage);
  audio.addEventListener('timeupdate', () => {
    if (now() - state.lastPositionSave <= periodicSaveMs) return;
    state.lastPositionSave = now();
    save();
  });
  for (const event of ['pause', 'seeked', 'ended']) audio.addEventListener(event, save);
  win.addEventListener('pagehide', leave);
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') leave();
  });
}
