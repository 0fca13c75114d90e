/**
 * Listening positions noted in the page's local storage as the page goes. In the application's
 * engine a library write begun while the page is being left is dropped with the page, while local
 * storage keeps at once what it is given: the next start stores what was noted, and a page that
 * stays (only hidden) takes its note back once its own write has landed.
 */
export const leftPositionsKey = 'quillo-left-positions';

/** The noted positions by sarv id; empty when none, or unreadable. */
function readNote(storage) {
  try {
    const note = JSON.parse(storage?.getItem(leftPositionsKey) ?? 'null');
    return note !== null && typeof note === 'object' && !Array.isArray(note) ? note : {};
  } catch {
    return {};
  }
}

function writeNote(storage, note) {
  try {
    if (Object.keys(note).length === 0) storage?.removeItem(leftPositionsKey);
    else storage?.setItem(leftPositionsKey, JSON.stringify(note));
  } catch {
    // Storage refused or full: the library write begun beside it is all there is.
  }
}

/**
 * Notes a sarv's position, over any noted before for it.
 * @param {Storage|null} storage
 * @param {string} id
 * @param {number} position
 */
export function noteLeftPosition(storage, id, position) {
  writeNote(storage, { ...readNote(storage), [id]: position });
}

/**
 * Takes back the note of a position the library now holds; a later note for the sarv stays.
 * @param {Storage|null} storage
 * @param {string} id
 * @param {number} position
 */
export function forgetLeftPosition(storage, id, position) {
  const note = readNote(storage);
  if (note[id] !== position) return;
  delete note[id];
  writeNote(storage, note);
}

/**
 * Stores the positions noted by a page that went before, then drops the note: a failed store
 * costs that position, as any lost position save does.
 * @param {Storage|null} storage
 * @param {(id: string, fields: {position: number}) => Promise<void>} patch lays fields over a stored record
 * @returns {Promise<void>|null} null when nothing was noted, so that a start without a note waits for nothing
 */
export function storeLeftPositions(storage, patch) {
  const note = readNote(storage);
  const ids = Object.keys(note);
  if (ids.length === 0) return null;
  const stored = ids.filter((id) => Number.isFinite(note[id])).map((id) => patch(id, { position: note[id] }).catch(() => {}));
  return Promise.all(stored).then(() => writeNote(storage, {}));
}
