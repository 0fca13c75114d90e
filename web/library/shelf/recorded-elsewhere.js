/**
 * Which sarvs other pages of the origin are recording: the shelf shows them as being recorded,
 * with no Continue, until their recorder lets go of them.
 *
 * Page state written: `recordedElsewhere`; read: `generatingId`.
 */
import { recordingEnded, sarvsBeingRecorded } from '../../pipeline/library/recording-locks.js';
import { state } from '../frame/page-state.js';

/** The sarvs whose end this page already waits for. */
const awaited = new Set();

/**
 * Reads which sarvs other pages record now, and has `onEnded` called once each of those
 * recordings ends: its recorder's last store may have been announced before it let go.
 * @param {() => void} onEnded
 * @returns {Promise<Set<string>>} the sarvs other pages record; empty where this cannot be known
 */
export async function readRecordedElsewhere(onEnded) {
  let recorded;
  try {
    recorded = await sarvsBeingRecorded();
  } catch {
    recorded = new Set();
  }
  recorded.delete(state.generatingId);
  for (const id of recorded) {
    if (awaited.has(id)) continue;
    awaited.add(id);
    recordingEnded(id)
      .catch(() => {})
      .then(() => {
        awaited.delete(id);
        onEnded();
      });
  }
  return recorded;
}
