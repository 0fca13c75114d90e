/**
 * Small page operations that every module of the library page uses.
 */
import { invokeCommand } from '../../bridge/host.js';
import { wellFormedText } from '../../pipeline/sections/text-limits.js';
import { page, state } from './page-state.js';

/**
 * Shows a status text in the composer's status line `message`; the line is not displayed while
 * empty. While Settings is open the text shows in its own line too, since the dialog covers the
 * composer; an error brings the composer's line into view.
 * @param {string} text
 * @param {boolean} [isError]
 * @param {Document} [doc]
 */
export function setStatusMessage(text, isError = false, doc = document) {
  showStatus(text, isError, '', doc);
}

/**
 * Shows an error about one thing the user can mend, which goes once that thing changes
 * (`dropMessageAbout`).
 * @param {'text'|'link'|'provider'} subject the draft's text, its link, or the provider settings
 * @param {string} text
 * @param {Document} [doc]
 */
export function showMessageAbout(subject, text, doc = document) {
  showStatus(text, true, subject, doc);
}

/**
 * Empties the status line when its message is about the given subject, which has just changed.
 * @param {'text'|'link'|'provider'} subject
 * @param {Document} [doc]
 */
export function dropMessageAbout(subject, doc = document) {
  if (doc.getElementById('message')?.dataset.about === subject) showStatus('', false, '', doc);
}

function showStatus(text, isError, subject, doc) {
  const line = doc.getElementById('message');
  if (!line) return;
  line.textContent = text;
  line.className = isError ? 'error' : '';
  line.dataset.about = subject;
  const inSettings = doc.getElementById('settings-message');
  if (inSettings) {
    const settingsOpen = /** @type {HTMLDialogElement|null} */ (doc.getElementById('settings'))?.open === true;
    inSettings.textContent = settingsOpen ? text : '';
    inSettings.className = line.className;
  }
  // Only a line that is laid out can be scrolled to: in other views it is hidden with the composer.
  if (isError && text !== '' && line.getClientRects().length > 0) line.scrollIntoView({ block: 'nearest' });
}

/**
 * Asks the user to confirm: the native dialog in the application (a failed command counts as
 * Cancel), the browser's own confirm elsewhere (the ok label is not used there).
 * @param {string} message
 * @param {string} [ok]
 * @returns {Promise<boolean>}
 */
export async function askConfirmation(message, ok = 'OK') {
  if (!page.inApp) return globalThis.confirm(message);
  try {
    return (await invokeCommand('ask', { message: wellFormedText(message), ok: wellFormedText(ok) })) === true;
  } catch {
    return false;
  }
}

/**
 * Shows a dialog modally unless it is open already.
 * @param {string} id
 * @param {Document} [doc]
 */
export function openDialog(id, doc = document) {
  const dialog = doc.getElementById(id);
  if (dialog && !dialog.open) dialog.showModal();
}

/**
 * Replaces the Make button's content with the record dot and a label.
 * @param {string} label
 * @param {Document} [doc]
 */
export function setMakeLabel(label, doc = document) {
  const button = doc.getElementById('generate');
  if (!button) return;
  const dot = doc.createElement('span');
  dot.className = 'record-dot status';
  dot.setAttribute('aria-hidden', 'true');
  button.replaceChildren(dot, doc.createTextNode(label));
}

/**
 * Whether the page may count as idle for a restart: nothing being made or submitted, the audio
 * paused, and an empty composer.
 * @param {{isGenerating: boolean, isSubmitting: boolean}} pageState
 * @param {{paused: boolean}|null} audio
 * @param {string} composerText
 */
export function isPageIdle(pageState, audio, composerText) {
  return !pageState.isGenerating && !pageState.isSubmitting && (audio?.paused ?? true) && composerText.trim() === '';
}

/** `isPageIdle` over the live page. */
export function pageIsIdle(doc = document) {
  return isPageIdle(state, page.audio, doc.getElementById('text')?.value ?? '');
}
