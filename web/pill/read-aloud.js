/**
 * The pill's reading of a captured text: plan the sections, store a sarv,
 * record the sections one after another with the on-device voice, and play
 * from the first section while the rest are still being recorded.
 */
import { putSarv, saveSection, updateSarv } from '../pipeline/library/library.js';
import { isSarvRemoved } from '../pipeline/library/library-store.js';
import { whileRecording } from '../pipeline/library/recording-locks.js';
import { encodeWav } from '../pipeline/sections/section-audio.js';
import { planSections } from '../pipeline/sections/section-planning.js';
import { cutText, maxTextLength } from '../pipeline/sections/text-limits.js';
import { pillLog } from './pill-log.js';
import { setPillMode, showPillMessage } from './pill-modes.js';
import { addRecordedSection, newPillSession } from './pill-session.js';
import { showVoiceProgress } from './voice-warm-up.js';

/** The error of a sarv whose reading was stopped or replaced before its end. */
export const stoppedText = 'Stopped. Completed sections are saved.';
const failedText = "Couldn't record this text.";

const voice = { voice: 'af_heart', voiceName: 'Heart' };

const logSaveFailure = (error) => pillLog('library save failed:', error?.message);

/**
 * The record of a new pill sarv.
 * @param {{ title: string, source: string | null }} item
 * @param {string} text already cut to `maxTextLength`
 * @param {string[]} parts the planned sections
 * @returns {import('../pipeline/library/library-store.js').SarvRecord}
 */
export function newSarvRecord(item, text, parts) {
  return {
    id: crypto.randomUUID(),
    title: item.title,
    text,
    source: item.source ?? '',
    provider: 'local',
    ...voice,
    parts,
    completed: 0,
    duration: 0,
    position: 0,
    status: 'generating',
    created: Date.now(),
  };
}

/**
 * Stores the record as paused with the given error, without waiting; a
 * failure is only logged. A sarv removed meanwhile stays removed.
 * @param {import('../pipeline/library/library-store.js').SarvRecord} record
 * @param {string} [error]
 */
export function markSarvPaused(record, error = stoppedText) {
  updateSarv({ ...record, status: 'paused', error }).catch(logSaveFailure);
}

/**
 * Ends the current reading: its recording loop notices the raised token at
 * its next wake-up and marks its own record paused.
 * @param {import('./pill-page.js').PillPage} page
 * @param {{ quietly?: boolean }} [options] quietly: leave the mode alone
 */
export function stopPillSession(page, { quietly = false } = {}) {
  page.sessionToken++;
  page.session = null;
  page.bridge.stop();
  page.player.clear();
  page.elements.audio.removeAttribute('src');
  page.setMediaMetadata(null);
  if (!quietly) setPillMode(page, 'idle');
}

/**
 * Reads a captured text aloud, replacing whatever the pill was doing. Runs
 * until the text is recorded, fails or is stopped; after every wait it checks
 * that its reading is still the current one, and otherwise only marks its
 * own record paused.
 * @param {import('./pill-page.js').PillPage} page
 * @param {{ text: string, title: string, source: string | null }} item
 * @returns {Promise<void>} never rejects
 */
export async function recordAndPlay(page, item) {
  stopPillSession(page, { quietly: true });
  const token = ++page.sessionToken;
  const current = () => token === page.sessionToken;
  const text = cutText(item.text, maxTextLength);
  const parts = planSections(text);
  if (parts.length === 0) {
    // Nothing to read: without this the pill would wait in "Recording…" for ever.
    showPillMessage(page, failedText);
    return;
  }
  const session = newPillSession(item.title, parts);
  page.session = session;
  const record = newSarvRecord(item, text, parts);
  // The voice is asked for the first section before the recording lock is granted (a trip through
  // the browser process, several ms on a busy machine), though not within the task that brought
  // the text: a reading replaced in that same task asks the voice nothing.
  await Promise.resolve();
  const firstReply = current() ? requestSection(page, parts[0], current) : null;
  // Its failure is met in the recording loop, or not at all when the reading is stopped first.
  firstReply?.catch(() => {});
  // Held for the whole reading: the library window shows the sarv as being recorded and offers no
  // second recorder of it until the reading ends.
  await whileRecording(record.id, () => recordSections(page, item, parts, session, record, current, firstReply));
}

/** Asks the page's voice for one section; its progress shows while the reading is current. */
function requestSection(page, section, current) {
  return page.engine.request(
    { type: 'generate', text: section, voice: voice.voice, engine: 'auto' },
    { onProgress: (progress) => current() && showVoiceProgress(page, progress) },
  );
}

/**
 * Stores one section of the pill's sarv. The record's first store runs beside the first section's
 * recording; a record whose first store failed is stored again first, so that only a sarv that was
 * stored and then removed refuses the section.
 * @param {{record: boolean, first: Promise<boolean> | null}} saved whether the record is stored,
 *   and its first store while that is under way
 * @returns {Promise<{record: object} | {removed: true}>} the record as stored, the caller's own
 *   when storing failed (logged), or that the sarv was removed
 */
async function storeSection(record, index, wav, saved) {
  try {
    if (saved.first) {
      saved.record = await saved.first;
      saved.first = null;
    }
    if (!saved.record) {
      await putSarv(record);
      saved.record = true;
    }
    return { record: await saveSection(record, index, wav) };
  } catch (error) {
    if (saved.record && isSarvRemoved(error)) return { removed: true };
    logSaveFailure(error);
    return { record };
  }
}

async function recordSections(page, item, parts, session, first, current, firstReply) {
  let record = first;
  // The record is stored while the first section is recorded: the first sound need not wait for
  // the store, and the section's own store waits for it.
  const saved = {
    record: false,
    first: putSarv(record).then(
      () => true,
      (error) => {
        logSaveFailure(error);
        return false;
      },
    ),
  };
  // Marks the record paused once its first store has settled, which a pause must follow.
  const pauseRecord = () => Promise.resolve(saved.first).then(() => markSarvPaused(record));
  // A reading stopped before it got here shows no "Recording…" and asks for no more sections.
  if (!current()) return pauseRecord();
  setPillMode(page, 'busy', 'Recording…');
  page.setMediaMetadata({ title: item.title, voiceName: voice.voiceName });
  // The bridge's sound cannot keep the pitch at another rate: the element sounds then.
  const bridged = page.speed === 1;

  try {
    for (const [index, section] of parts.entries()) {
      const reply = await (index === 0 && firstReply ? firstReply : requestSection(page, section, current));
      if (!current()) return pauseRecord();
      // The element, the WAV and the store wait until the first sound is rendered: on a busy
      // machine they would compete with it.
      if (index === 0 && bridged && page.bridge.begin(reply.samples)) await page.bridge.whenSounding();
      if (!current()) return pauseRecord();
      pillLog('section', `${index + 1}/${parts.length}`, reply.backend, `${Math.round(reply.generationMs)}ms`);

      const wav = encodeWav(reply.samples);
      if (index > 0) page.bridge.add(wav);
      // Played while it is being stored: the store's answer only brings the record up to date.
      const stored = storeSection(record, index, wav, saved);
      addRecordedSection(session, section, wav, index === parts.length - 1);
      if (index === 0) {
        await page.player.open([...session.chunks], { done: session.done, autoplay: true });
        if (current()) {
          page.player.rate = page.speed;
          setPillMode(page, 'player');
        }
      } else {
        await page.player.update([...session.chunks], session.done);
      }
      const outcome = await stored;
      if ('removed' in outcome) {
        // Removed in the library window: the reading stops as the Stop button stops it, and
        // nothing of it is stored again.
        if (current()) stopPillSession(page);
        return;
      }
      record = outcome.record;
      if (!current()) return markSarvPaused(record);
    }
    await updateSarv({ ...record, status: 'ready', error: '' }).catch(logSaveFailure);
  } catch (error) {
    const message = error?.message || failedText;
    pillLog('speak failed:', message);
    markSarvPaused(record, message);
    if (current()) {
      stopPillSession(page);
      showPillMessage(page, message);
    }
  }
}
