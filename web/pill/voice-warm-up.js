import { voiceLoadErrorText } from '../speech/voice-errors.js';
import { pillLog } from './pill-log.js';
import { setPillMode, showPillMessage } from './pill-modes.js';

const busyTexts = {
  loading: (reply) => `Preparing voice ${Math.round(reply.progress ?? 0)}%`,
  generating: () => 'Recording…',
  recovering: () => 'Restarting voice…',
};

/**
 * Logs a progress reply of the speech engine (downloads only at whole
 * quarters, so the log is not flooded) and shows it while the pill is busy.
 * @param {import('./pill-page.js').PillPage} page
 * @param {{ type: string, progress?: number }} reply
 */
export function showVoiceProgress(page, reply) {
  if (reply.type !== 'loading' || Math.round(reply.progress) % 25 === 0) pillLog('voice:', JSON.stringify(reply));
  const text = busyTexts[reply.type]?.(reply);
  if (page.mode === 'busy' && text !== undefined) setPillMode(page, 'busy', text);
}

/**
 * Prepares the on-device voice as the page loads and warms it with one word,
 * so that the first reading does not wait for the model.
 * @param {import('./pill-page.js').PillPage} page
 * @returns {Promise<void>} settles when both steps are done or one has failed
 */
export async function prepareVoice(page) {
  setPillMode(page, 'busy', 'Preparing voice…');
  try {
    const prepared = await page.engine.request(
      { type: 'prepare', engine: 'auto' },
      { onProgress: (reply) => showVoiceProgress(page, reply) },
    );
    pillLog('prepared:', JSON.stringify(prepared));
    if (page.mode === 'busy' && !page.session) setPillMode(page, 'idle');
    const warm = await page.engine.request({ type: 'generate', text: 'Ready.', voice: 'af_heart', engine: 'auto' });
    pillLog('warm:', `${Math.round(warm.generationMs)}ms`);
  } catch {
    showPillMessage(page, voiceLoadErrorText);
  }
}
