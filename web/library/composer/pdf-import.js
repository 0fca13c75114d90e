/**
 * PDF import: the dialog that opens a PDF on the device, lets the user choose up to 50 of its
 * pages and hands their text to the composer. The file never leaves the page: the library gets
 * its bytes (the application's scheme refuses the library's own fetches).
 */
import { askConfirmation, openDialog } from '../frame/page-ops.js';
import { loadPdfLibrary } from './pdf-library.js';
import {
  joinPageTexts,
  pdfBaseName,
  pdfDraftTitle,
  pdfFileRefusal,
  textFromPageItems,
  thinPagesMessage,
  validatePageRange,
} from './pdf-text.js';

const openingText = 'Opening PDF on your device…';
const passwordText = 'This PDF needs a password. Save an unlocked copy and choose it again.';
const notPdfText = 'This file could not be read as a PDF. Try another copy.';
const openFailedText = 'Could not open the PDF. Reconnect and try again.';
const readFailedText = 'Could not read these pages. Try a smaller page range.';
const keptDraftText = 'Your draft is unchanged. Close this window to keep working on it.';
const noPagesText = 'This PDF has no pages. Choose another file.';
/** The range offered when a document opens. */
const initialPages = 10;

/**
 * Binds the PDF dialog, once at start.
 * @param {{apply: (draft: {title: string, text: string, message: string}) => void, hasDraft: () => boolean}} composer
 * @param {{doc?: Document, loadLibrary?: typeof loadPdfLibrary}} [options]
 */
export function setupPdfImport({ apply, hasDraft }, { doc = document, loadLibrary = loadPdfLibrary } = {}) {
  const byId = (id) => /** @type {any} */ (doc.getElementById(id));
  const dialog = /** @type {HTMLDialogElement} */ (byId('pdf-dialog'));
  const fileField = /** @type {HTMLInputElement} */ (byId('pdf-file'));
  const firstField = /** @type {HTMLInputElement} */ (byId('pdf-first'));
  const lastField = /** @type {HTMLInputElement} */ (byId('pdf-last'));
  const applyButton = /** @type {HTMLButtonElement} */ (byId('pdf-apply'));
  const range = byId('pdf-range');
  const showStatus = (text) => {
    byId('pdf-status').textContent = text;
  };

  /** Every reset raises the token; an awaited step that finds it moved on stops silently. */
  const current = { token: 0, task: null, pdf: null, baseName: '' };

  function forgetDocument() {
    const task = current.task;
    current.task = null;
    current.pdf = null;
    // Destroying the loading task ends the library's worker too.
    task?.destroy().catch(() => {});
  }

  function reset() {
    current.token += 1;
    forgetDocument();
    fileField.value = '';
    firstField.disabled = false;
    lastField.disabled = false;
  }

  async function openFile(file) {
    reset();
    const token = current.token;
    current.baseName = pdfBaseName(file.name);
    byId('pdf-name').textContent = file.name;
    range.hidden = true;
    applyButton.disabled = true;
    showStatus(openingText);
    openDialog('pdf-dialog', doc);
    const refusal = pdfFileRefusal(file);
    if (refusal) {
      showStatus(refusal);
      return;
    }
    try {
      const [bytes, pdfjs] = await Promise.all([file.arrayBuffer(), loadLibrary()]);
      if (token !== current.token) return;
      const task = pdfjs.getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, useSystemFonts: true });
      current.task = task;
      task.onPassword = () => {
        if (token !== current.token) return;
        showStatus(passwordText);
        reset();
      };
      const pdf = await task.promise;
      if (token !== current.token) return;
      if (pdf.numPages < 1) {
        showStatus(noPagesText);
        forgetDocument();
        return;
      }
      current.pdf = pdf;
      firstField.value = '1';
      lastField.value = String(Math.min(initialPages, pdf.numPages));
      firstField.max = lastField.max = String(pdf.numPages);
      byId('pdf-pages').textContent = `${pdf.numPages} pages`;
      range.hidden = false;
      applyButton.disabled = false;
      showStatus('');
    } catch (error) {
      if (token !== current.token) return;
      showStatus(error?.name === 'InvalidPDFException' ? notPdfText : error?.message || openFailedText);
      forgetDocument();
    }
  }

  async function readPages(pdf, first, last, token) {
    const texts = [];
    for (let number = first; number <= last; number += 1) {
      showStatus(`Reading page ${number} of ${last}…`);
      const pdfPage = await pdf.getPage(number);
      const content = await pdfPage.getTextContent();
      if (token !== current.token) return null;
      texts.push(textFromPageItems(content.items));
      pdfPage.cleanup();
    }
    return texts;
  }

  async function usePages() {
    const pdf = current.pdf;
    if (!pdf) return;
    const token = current.token;
    const first = Number(firstField.value);
    const last = Number(lastField.value);
    try {
      validatePageRange(first, last, pdf.numPages);
    } catch (error) {
      showStatus(error.message);
      return;
    }
    applyButton.disabled = firstField.disabled = lastField.disabled = true;
    try {
      const texts = await readPages(pdf, first, last, token);
      if (!texts) return;
      const text = joinPageTexts(texts);
      if (hasDraft()) {
        const replace = await askConfirmation('Replace the draft with these PDF pages?', 'Replace');
        if (token !== current.token) return;
        if (!replace) {
          showStatus(keptDraftText);
          return;
        }
      }
      const title = pdfDraftTitle(current.baseName, first, last);
      // Closed first: closing gives the focus back to where it was, and the draft takes it then.
      dialog.close();
      apply({ title, text, message: thinPagesMessage(texts) });
    } catch (error) {
      if (token === current.token) showStatus(error?.message || readFailedText);
    } finally {
      if (token === current.token) applyButton.disabled = firstField.disabled = lastField.disabled = false;
    }
  }

  fileField.addEventListener('change', () => {
    const file = fileField.files?.[0];
    if (file) openFile(file);
  });
  byId('pdf-form').addEventListener('submit', (event) => {
    event.preventDefault();
    usePages();
  });
  byId('pdf-close').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', reset);
}
