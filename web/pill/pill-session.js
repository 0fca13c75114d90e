/**
 * The reading loaded in the pill: what has been recorded so far and how long
 * the whole reading is likely to be.
 */

const wavHeaderBytes = 44;
const wavBytesPerSecond = 48000;

/**
 * @typedef {object} PillSession
 * @property {string} title
 * @property {Blob[]} chunks the section WAVs recorded so far, in order
 * @property {number} seconds playing time of `chunks`
 * @property {number} chars length of all sections joined with single spaces
 * @property {number} recordedChars sum of (section length + 1) over the recorded sections
 * @property {boolean} done the last section has been recorded
 */

/**
 * @param {string} title
 * @param {string[]} sections
 * @returns {PillSession}
 */
export function newPillSession(title, sections) {
  return { title, chunks: [], seconds: 0, chars: sections.join(' ').length, recordedChars: 0, done: false };
}

/**
 * Adds one recorded section to the session.
 * @param {PillSession} session
 * @param {string} section its text
 * @param {Blob} wav its section WAV
 * @param {boolean} last no section follows
 */
export function addRecordedSection(session, section, wav, last) {
  session.chunks.push(wav);
  session.seconds += (wav.size - wavHeaderBytes) / wavBytesPerSecond;
  session.recordedChars += section.length + 1;
  if (last) session.done = true;
}

/**
 * The expected length of the whole reading: the recorded time scaled up by
 * the share of the text still to come, until everything is recorded.
 * @param {PillSession} session
 * @returns {number} seconds
 */
export function estimatedTotalSeconds(session) {
  if (session.done) return session.seconds;
  return (session.seconds * session.chars) / Math.max(1, session.recordedChars);
}
