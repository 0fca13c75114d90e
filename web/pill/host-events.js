/**
 * The host's events as the pill handles them. Payloads come from another
 * process; one that is not shaped as expected still ends in a message, so
 * the pill never waits in busy mode for a reading that cannot start.
 */
import { invokeCommand, listenEvent } from '../bridge/host.js';
import { serviceMessage } from '../bridge/service-message.js';
import { reportBusy } from './busy-report.js';
import { pillLog } from './pill-log.js';
import { setPillMode, showPillMessage } from './pill-modes.js';
import { recordAndPlay } from './read-aloud.js';

/** Shown for a capture failure that carries no message of its own. */
const fallbackCaptureMessage = 'Select some text first.';

/** How long the panel keeps its size after "capture-started" while the capture's answer is awaited. */
export const captureResizeDelay = 50;

const stringOr = (value, fallback) => (typeof value === 'string' ? value : fallback);

/**
 * The `TextItem` of a "speak" payload; missing or mistyped fields become
 * empty, and an empty text is answered with a message by the reading.
 * @param {unknown} payload
 * @returns {{ text: string, title: string, source: string | null }}
 */
export function textItemFrom(payload) {
  const item = /** @type {Record<string, unknown>} */ (payload ?? {});
  return { text: stringOr(item.text, ''), title: stringOr(item.title, ''), source: stringOr(item.source, null) };
}

/**
 * Shows a capture failure: the way to the Accessibility settings, or the
 * host's message.
 * @param {import('./pill-page.js').PillPage} page
 * @param {unknown} failure the `ItemError` payload
 */
function showCaptureFailure(page, failure) {
  const { code, message } = /** @type {Record<string, unknown>} */ (failure ?? {});
  if (code === 'accessibility') {
    showPillMessage(page, 'Allow Accessibility access →', () => invokeCommand('open_accessibility_settings'));
  } else {
    // An import's failure may carry the import service's own words.
    showPillMessage(page, serviceMessage(stringOr(message, '')) || fallbackCaptureMessage);
  }
}

/**
 * Listens to the host's events for the life of the page.
 * @param {import('./pill-page.js').PillPage} page
 * @returns {Promise<unknown>} settles when every listener is installed
 */
export function listenToHost(page) {
  const handlers = {
    speak: (payload) => {
      const item = textItemFrom(payload);
      pillLog('speak:', item.text.length, 'chars');
      recordAndPlay(page, item);
    },
    'capture-started': () => {
      // The selection mostly comes within a few ms: the panel grows for it only when it is late.
      if (!page.session) setPillMode(page, 'busy', 'Reading selection…', { resizeAfter: captureResizeDelay });
    },
    'capture-failed': (payload) => showCaptureFailure(page, payload),
    'report-busy': () => reportBusy(page, true),
  };
  return Promise.all(Object.entries(handlers).map(([name, handle]) => listenEvent(name, ({ payload }) => handle(payload))));
}
