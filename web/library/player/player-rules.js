/**
 * The player view's rules that depend on values alone: times, the start position and the
 * status line.
 */

/**
 * A playback time as minutes and two-digit seconds ("1:15", "62:05"); "0:00" for a time that is
 * not a finite number.
 * @param {number} seconds
 * @returns {string}
 */
export function formatTime(seconds) {
  if (!Number.isFinite(seconds)) return '0:00';
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

/**
 * Where an open starts: a finished sarv heard to within a second of its end starts over; any
 * other starts at its saved position.
 * @param {{status: string, position?: number, duration?: number}} record
 * @returns {number} seconds
 */
export function startPosition(record) {
  const saved = Number.isFinite(record.position) ? record.position : 0;
  return record.status === 'ready' && saved >= record.duration - 1 ? 0 : saved;
}

/**
 * The player's status line.
 * @param {{id: string, status: string}} record the open sarv as the library last listed it
 * @param {{waiting: boolean, generatingId: string|null}} playback
 * @returns {string}
 */
export function playbackStatusText(record, { waiting, generatingId }) {
  if (waiting) return 'Buffering…';
  if (record.status === 'ready') return '';
  return record.id === generatingId ? 'Still recording…' : 'Recording paused.';
}

/** What the player view says about a sarv whose audio cannot be played. */
export const unplayableTexts = {
  missing: "This sarv's audio is missing from browser storage. Remove it and make it again.",
  damaged: "This sarv's audio is damaged and can't be played. Remove it and make it again.",
  partlyMissing: "Part of this sarv's audio is missing from browser storage. Remove it and make it again.",
  refused: "Playback didn't start. Press Play to try again.",
};

/**
 * Whether a sarv's record says that some of its audio is stored: a sarv that claims none is
 * recorded rather than opened.
 * @param {{status: string, completed?: number}} record
 * @returns {boolean}
 */
export function claimsAudio(record) {
  return record.completed > 0 || record.status === 'ready';
}

/**
 * The player view's sentence for a play the audio element refused; none for a play that a pause
 * or a new load cut short, which is no failure.
 * @param {unknown} error what `play()` rejected with
 * @returns {string|null}
 */
export function playFailureText(error) {
  const name = /** @type {{name?: string}} */ (error)?.name;
  if (name === 'AbortError') return null;
  if (name === 'NotSupportedError') return unplayableTexts.damaged;
  return unplayableTexts.refused;
}

/**
 * What the player view says about a finished sarv whose sections stop short of its end (one in
 * the middle is gone): it plays up to the gap, and ends there. Null for any other.
 * @param {{status: string}} record
 * @param {number} sections the sarv's sections in all, from its parts
 * @param {number} playable the sections stored one after another from the first
 * @returns {string|null}
 */
export function gapText(record, sections, playable) {
  return record.status === 'ready' && playable < sections ? unplayableTexts.partlyMissing : null;
}
