import { invokeCommand } from '../bridge/host.js';
import { renderPill } from './pill-render.js';

/** The panel size of each mode in CSS pixels; the host resizes the panel on every change of mode. */
export const pillModeSizes = Object.freeze({
  idle: Object.freeze({ width: 64, height: 32 }),
  busy: Object.freeze({ width: 220, height: 32 }),
  message: Object.freeze({ width: 320, height: 32 }),
  player: Object.freeze({ width: 292, height: 36 }),
});

/** How long a message shows before the pill returns to the player or to idle. */
export const messageDuration = 4000;

/**
 * Shows a mode with a status text. Only a change of mode asks the host to
 * resize the panel; the resize is not awaited, and its failure reaches the
 * page's rejection log.
 *
 * With `resizeAfter`, the resize is held back that many ms, or until the
 * next call shows the same mode, and a call that shows another mode sends
 * only its own size: resizing the panel makes the host and the engine redraw
 * the window, which holds back an answer that is only a few ms away.
 * @param {import('./pill-page.js').PillPage} page
 * @param {keyof typeof pillModeSizes} mode
 * @param {string} [text]
 * @param {{ resizeAfter?: number }} [options]
 */
export function setPillMode(page, mode, text = '', { resizeAfter = 0 } = {}) {
  const { pill, status } = page.elements;
  clearTimeout(page.messageTimer);
  page.messageTimer = undefined;
  page.messageAction = null;
  status.classList.remove('action');
  status.textContent = text;
  status.title = text;
  const heldResize = page.resizeTimer;
  clearTimeout(heldResize);
  page.resizeTimer = undefined;
  if (mode !== page.mode) {
    page.mode = mode;
    pill.dataset.mode = mode;
    if (resizeAfter > 0) page.resizeTimer = setTimeout(() => resizePanel(page), resizeAfter);
    else resizePanel(page);
  } else if (heldResize !== undefined) {
    resizePanel(page);
  }
  renderPill(page);
}

/** Asks the host for the panel size of the page's mode. */
function resizePanel(page) {
  page.resizeTimer = undefined;
  const { width, height } = pillModeSizes[page.mode];
  invokeCommand('resize_pill', { width, height });
}

/**
 * Shows a message for `messageDuration`, then the player when a reading is
 * loaded, otherwise idle. Any mode change before then cancels the return.
 * @param {import('./pill-page.js').PillPage} page
 * @param {string} text
 * @param {() => void} [action] run by a click on the message
 */
export function showPillMessage(page, text, action) {
  setPillMode(page, 'message', text);
  if (action) {
    page.elements.status.classList.add('action');
    page.messageAction = action;
  }
  page.messageTimer = setTimeout(() => setPillMode(page, page.session ? 'player' : 'idle'), messageDuration);
}

/**
 * Makes a click on the status run the action of the message shown.
 * @param {import('./pill-page.js').PillPage} page
 */
export function bindMessageAction(page) {
  page.elements.status.addEventListener('click', () => page.messageAction?.());
}
