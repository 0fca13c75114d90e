/**
 * The composer: the draft of a new sarv (link, title, text), its estimate, filling it from a web
 * address, a PDF or the sample, and loading the on-device voice while the user types.
 *
 * Page state read and written: importedUrl, draftToken, isImporting, isSubmitting, isGenerating,
 * preparedEngine, preparingEngine.
 */
import { invokeCommand } from '../../bridge/host.js';
import { cutText, maxTextLabel, maxTextLength } from '../../pipeline/sections/text-limits.js';
import { normalizeEngine } from '../../speech/engine-choice.js';
import { draftFromImport, estimateText, hasTrimmedLength, importDuringRunText, importRefusalMessage, isWebAddress, minArticleLength, notWebAddressText, titleLimit } from './draft-rules.js';
import { askConfirmation, dropMessageAbout, setMakeLabel, setStatusMessage, showMessageAbout } from '../frame/page-ops.js';
import { actions, page, state } from '../frame/page-state.js';

/** A browser import gives up after this long. */
export const importTimeLimitMs = 25_000;
/** The voice is asked for this long after the last change of the text. */
export const voicePrepareDelayMs = 600;

const sampleTitle = 'A little more room for good ideas';
const sampleText =
  'There is a particular kind of quiet that comes with listening. The screen can wait. The next tab can wait. ' +
  'For a moment, there is just a voice, an idea, and enough space to follow it. Quillo turns the things you want ' +
  'to read into something you can take your time with. Make a cup of tea. Look out the window. Let a good idea ' +
  'find its way to you.';

/** The controls an import locks. */
const importLockedIds = ['import', 'pdf-open', 'generate', 'url', 'title', 'text', 'sample'];

/** The pending voice pre-load; one per page, restarted by every change of the text. */
let voicePrepareTimer = 0;

const field = (id, doc = document) => /** @type {HTMLInputElement|HTMLTextAreaElement|null} */ (doc.getElementById(id));
const dataSaverOn = () => /** @type {any} */ (navigator).connection?.saveData === true;
const chosenProvider = (doc) => field('provider', doc)?.value ?? 'local';

/** A refresh of the estimate and the text area's height waits for the next frame. */
const pendingFrame = { estimate: false, fit: false, requested: false };

/**
 * Grows the text area with its content (Chromium 102 has no `field-sizing`; the style sheet bounds
 * it). A frame reads the layout it lays out anyway; only a text that may have become shorter
 * than the area is measured again at the automatic height, since that costs a second layout, so
 * a long draft that overflows the bounded area is never measured twice per key.
 */
function fitTextArea(text) {
  const chrome = text.offsetHeight - text.clientHeight;
  if (text.scrollHeight <= text.clientHeight) {
    text.style.height = 'auto';
  } else if (text.offsetHeight >= Math.floor(parseFloat(text.ownerDocument.defaultView.getComputedStyle(text).maxHeight))) {
    return;
  }
  text.style.height = `${text.scrollHeight + chrome}px`;
}

function showEstimate(doc) {
  const estimate = doc.getElementById('estimate');
  if (estimate) estimate.textContent = estimateText(field('text', doc)?.value ?? '');
}

/**
 * Runs the pending refreshes at the next frame, once for a burst of changes: measuring at once
 * would lay out the text inside the input handler, and every key of a long draft would count
 * its words again.
 */
function refreshAtNextFrame(doc, { estimate }) {
  pendingFrame.estimate ||= estimate;
  pendingFrame.fit = true;
  if (pendingFrame.requested) return;
  pendingFrame.requested = true;
  doc.defaultView.requestAnimationFrame(() => {
    const { estimate: countWords } = pendingFrame;
    Object.assign(pendingFrame, { estimate: false, fit: false, requested: false });
    if (countWords) showEstimate(doc);
    const text = field('text', doc);
    if (text) fitTextArea(text);
  });
}

/**
 * Refreshes the estimate under the text and restarts the voice pre-load timer.
 * @param {Document} [doc]
 */
export function updateEstimate(doc = document) {
  scheduleVoicePrepare(doc);
  showEstimate(doc);
  refreshAtNextFrame(doc, { estimate: false });
}

/**
 * Empties the draft; an import or question still pending for the old draft is dropped.
 * @param {Document} [doc]
 */
export function clearDraft(doc = document) {
  state.draftToken += 1;
  for (const id of ['title', 'text', 'url']) {
    const input = field(id, doc);
    if (input) input.value = '';
  }
  state.importedUrl = '';
  updateEstimate(doc);
}

/**
 * Fills the draft with a text of its own (a PDF's pages): no link, the message as a plain status,
 * the focus in the text.
 * @param {{title: string, text: string, message: string}} draft
 * @param {Document} [doc]
 */
export function applyDraft({ title, text, message }, doc = document) {
  field('title', doc).value = cutText(title, titleLimit);
  field('text', doc).value = text;
  field('url', doc).value = '';
  state.importedUrl = '';
  updateEstimate(doc);
  setStatusMessage(message, false, doc);
  field('text', doc).focus();
}

/**
 * Whether the composer holds a draft worth asking about.
 * @param {Document} [doc]
 */
export function hasDraft(doc = document) {
  return (field('text', doc)?.value ?? '').trim() !== '';
}

/**
 * One web-address import: through the host in the application, through the import service of
 * the page's own origin in a browser.
 * @param {string} link
 * @returns {Promise<{text?: unknown, title?: unknown}>}
 */
export async function requestArticleImport(link) {
  if (page.inApp) {
    try {
      return await invokeCommand('import_url', { url: link });
    } catch (refusal) {
      throw new Error(importRefusalMessage(refusal));
    }
  }
  const controller = new AbortController();
  // Chromium 102 has no AbortSignal.timeout; abort with the error that it would give.
  const timer = setTimeout(() => controller.abort(new DOMException('signal timed out', 'TimeoutError')), importTimeLimitMs);
  try {
    const response = await fetch('/api/import', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: link }),
      signal: controller.signal,
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(importRefusalMessage(answer?.error));
    return answer;
  } catch (error) {
    // Older engines reject with a plain AbortError whatever the reason given.
    throw controller.signal.aborted ? controller.signal.reason : error;
  } finally {
    clearTimeout(timer);
  }
}

function lockImportControls(locked, doc) {
  for (const id of importLockedIds) {
    const control = /** @type {HTMLButtonElement|null} */ (doc.getElementById(id));
    if (control) control.disabled = locked;
  }
  if (locked) return;
  /** @type {HTMLButtonElement} */ (doc.getElementById('generate')).disabled = state.isGenerating || state.isSubmitting;
  /** @type {HTMLButtonElement} */ (doc.getElementById('import')).disabled = state.isGenerating;
}

/**
 * Replaces the draft with the article at the link field's address.
 * @param {{automatic?: boolean}} [options] automatic: started by Make
 * @param {Document} [doc]
 * @returns {Promise<boolean>} whether the draft now holds the imported article
 */
export async function importUrlIntoDraft({ automatic = false } = {}, doc = document) {
  if (state.isImporting) return false;
  if (!navigator.onLine) {
    setStatusMessage('Reconnect to import an article.', true, doc);
    return false;
  }
  const linkField = /** @type {HTMLInputElement} */ (field('url', doc));
  const link = linkField.value.trim();
  const token = state.draftToken;
  // The form does not validate itself, so that an address that is not a URL gets the browser's
  // own message and ours.
  if (link === '' || !linkField.reportValidity()) {
    showMessageAbout('link', 'Paste an article link first.', doc);
    return false;
  }
  if (!isWebAddress(link)) {
    showMessageAbout('link', notWebAddressText, doc);
    return false;
  }
  if (hasDraft(doc)) {
    const replace = await askConfirmation('Replace the draft with the imported article?', 'Replace');
    if (!replace || state.draftToken !== token) return false;
  }
  state.isImporting = true;
  lockImportControls(true, doc);
  setMakeLabel(automatic ? 'Importing article…' : 'Make sarv', doc);
  setStatusMessage('Importing…', false, doc);
  try {
    const answer = await requestArticleImport(link);
    if (state.draftToken !== token) return false;
    const draft = draftFromImport(answer);
    field('title', doc).value = draft.title;
    field('text', doc).value = draft.text;
    state.importedUrl = link;
    updateEstimate(doc);
    setStatusMessage('', false, doc);
    return true;
  } catch (error) {
    if (state.draftToken === token) showMessageAbout('link', error?.message || String(error), doc);
    return false;
  } finally {
    state.isImporting = false;
    lockImportControls(false, doc);
    setMakeLabel('Make sarv', doc);
  }
}

async function prepareVoice(doc) {
  const engine = normalizeEngine(field('local-engine', doc)?.value);
  if (state.isGenerating || chosenProvider(doc) !== 'local' || doc.visibilityState === 'hidden') return;
  if (state.preparedEngine === engine || state.preparingEngine === engine) return;
  const hint = doc.getElementById('voice-preparation');
  state.preparingEngine = engine;
  if (hint) hint.textContent = 'Preparing voice…';
  try {
    await page.engine.request({ type: 'prepare', engine, saveData: dataSaverOn() });
    state.preparedEngine = engine;
  } catch {
    // The first section of a run loads the voice again.
  } finally {
    if (state.preparingEngine === engine) {
      state.preparingEngine = null;
      if (hint) hint.textContent = '';
    }
  }
}

/**
 * Restarts the timer that loads the on-device voice shortly after the user stops typing.
 * @param {Document} [doc]
 */
export function scheduleVoicePrepare(doc = document) {
  clearTimeout(voicePrepareTimer);
  const text = field('text', doc)?.value ?? '';
  if (state.isGenerating || chosenProvider(doc) !== 'local' || !hasTrimmedLength(text, minArticleLength)) return;
  if (dataSaverOn() || !navigator.onLine) return;
  voicePrepareTimer = setTimeout(() => prepareVoice(doc), voicePrepareDelayMs);
}

async function useSample(doc) {
  /** @type {HTMLDialogElement|null} */ (doc.getElementById('settings'))?.close();
  actions.navigateTo('new');
  if (hasDraft(doc) && !(await askConfirmation('Replace the draft with a sample?', 'Replace'))) return;
  field('title', doc).value = sampleTitle;
  field('url', doc).value = '';
  state.importedUrl = '';
  field('text', doc).value = sampleText;
  updateEstimate(doc);
}

/**
 * Refreshes the estimate on every change of the text, drops a message about the text once it
 * changed, and says when a paste was cut by the field's limit (the browser cuts it silently, and
 * the estimate would describe another text than the one pasted).
 */
function watchTextChanges(doc) {
  const text = /** @type {HTMLTextAreaElement} */ (field('text', doc));
  const cutPasteText = `The pasted text was cut to ${maxTextLabel} characters, the most a sarv can hold.`;
  let pasteTooLong = false;
  text.addEventListener('paste', (event) => {
    // The field keeps line breaks as single characters.
    const pasted = (event.clipboardData?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n');
    const kept = text.value.length - (text.selectionEnd - text.selectionStart);
    pasteTooLong = kept + pasted.length > maxTextLength;
    // A full field takes nothing in and reports no input.
    if (pasteTooLong && kept >= maxTextLength) showMessageAbout('text', cutPasteText, doc);
  });
  text.addEventListener('input', (event) => {
    dropMessageAbout('text', doc);
    if (pasteTooLong && /** @type {InputEvent} */ (event).inputType === 'insertFromPaste') showMessageAbout('text', cutPasteText, doc);
    pasteTooLong = false;
    scheduleVoicePrepare(doc);
    refreshAtNextFrame(doc, { estimate: true });
  });
}

/**
 * Binds the composer's handlers: the estimate on typing, the import form and the sample button.
 * @param {Document} [doc]
 */
export function setupComposer(doc = document) {
  watchTextChanges(doc);
  field('url', doc).addEventListener('input', () => dropMessageAbout('link', doc));
  field('url', doc).addEventListener('keydown', (event) => {
    // The Import button is disabled during a run; a disabled default button also keeps Enter from
    // submitting the form, so the key would pass without a word.
    if (event.key === 'Enter' && state.isGenerating) showMessageAbout('link', importDuringRunText, doc);
  });
  doc.getElementById('import-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (state.isSubmitting || state.isGenerating) return;
    importUrlIntoDraft({}, doc);
  });
  doc.getElementById('sample')?.addEventListener('click', () => useSample(doc));
  doc.getElementById('pdf-open').addEventListener('click', () => doc.getElementById('pdf-file').click());
}
