/**
 * Stores the open sarv's listening position as the user listens, so every sarv resumes where it
 * was left. Saves are silent (other pages are not told) and their failures are ignored.
 *
 * Page state read and written: `openRecord`, `lastPositionSave`.
 */
import { patchSarv } from '../pipeline/library.js';
import { page, state } from './page-state.js';

const periodicSaveMs = 3000;

/**
 * Stores the open sarv's position. Skipped while the player replaces its source: the time of a
 * source still loading is not a listening position.
 * @returns {Promise<void>} never rejects
 */
export async function savePosition() {
  const record = state.openRecord;
  const audio = page.audio;
  if (!record || !audio || page.player?.replacing || !Number.isFinite(audio.currentTime)) return;
  record.position = audio.currentTime;
  try {
    await patchSarv(record.id, { position: record.position });
  } catch {
    // A lost position save costs a few seconds of listening at most; the next one catches up.
  }
}

/**
 * Saves the position every few seconds while playing, on pause, seek and end, and when the page
 * is hidden or left.
 * @param {HTMLMediaElement} audio
 * @param {{win?: Window, doc?: Document, now?: () => number}} [context]
 */
export function bindPositionSaving(audio, { win = window, doc = document, now = () => Date.now() } = {}) {
  const save = () => void savePosition();
  audio.addEventListener('timeupdate', () => {
    if (now() - state.lastPositionSave <= periodicSaveMs) return;
    state.lastPositionSave = now();
    save();
  });
  for (const event of ['pause', 'seeked', 'ended']) audio.addEventListener(event, save);
  win.addEventListener('pagehide', save);
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') save();
  });
}
