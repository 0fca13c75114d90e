/**
 * The reader view's controller: shows the open sarv's text with the spoken part marked, its compact
 * player, the links to the original page and, where the engine allows it, a floating player.
 */
import { CompactPlayer } from './compact-player.js';
import { FloatingPlayer, canFloat } from './floating-player.js';
import { ReadingHighlighter } from './highlighter.js';

const fallbackError = 'Could not open the player.';

/**
 * The sarv's source as a normalised web address, when it is an http(s) address without
 * credentials; null otherwise. Only such addresses are linked from the page.
 * @param {unknown} source
 * @returns {string|null}
 */
export function safeSourceUrl(source) {
  if (typeof source !== 'string' || source === '') return null;
  let url;
  try {
    url = new URL(source);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  if (url.username !== '' || url.password !== '') return null;
  return url.href;
}

/**
 * Shows a failure of the reader's players in the reader's status line.
 * @param {unknown} failure
 * @param {Document} [doc]
 */
export function showReaderError(failure, doc = document) {
  const status = doc.getElementById('reading-status');
  if (!status) return;
  const message = typeof failure?.message === 'string' ? failure.message : '';
  status.textContent = message || fallbackError;
}

/** The page's reader: made once at start, fed by the player view. */
export class ReaderView {
  #document;
  #audio;
  #record = null;
  #highlighter = null;
  #compactPlayer = null;
  #floating;
  #reportError = (failure) => showReaderError(failure, this.#document);

  /**
   * @param {{document: Document, audio: HTMLMediaElement}} options the library page's document
   *   and its one audio element
   */
  constructor({ document, audio }) {
    this.#document = document;
    this.#audio = audio;
    this.#floating = new FloatingPlayer({ document, audio, onError: this.#reportError });
    const floatButton = document.getElementById('float-player');
    if (floatButton && canFloat(document.defaultView)) {
      floatButton.hidden = false;
      floatButton.addEventListener('click', () => {
        if (this.#record) this.#floating.open(this.#record.title);
      });
    }
  }

  #byId(id) {
    return this.#document.getElementById(id);
  }

  /**
   * Shows a sarv for reading.
   * @param {{title: string, text: string, source?: string, parts?: string[]}} record
   * @param {Array<{index: number, blob: Blob, words?: Array<[number, number]>}>} chunks all its
   *   stored sections, in index order
   */
  set(record, chunks) {
    this.#floating.close();
    this.#record = record;
    this.#compactPlayer?.dispose();
    this.#compactPlayer = null;
    const title = this.#byId('reading-title');
    title.textContent = record.title;
    title.title = record.title;

    this.#highlighter?.dispose();
    this.#highlighter = new ReadingHighlighter(this.#byId('reading-text'), this.#audio, record);
    this.#highlighter.update(chunks);
    this.#byId('reading-status').textContent = '';

    const address = safeSourceUrl(record.source);
    for (const link of this.#document.querySelectorAll('[data-original]')) {
      link.hidden = address === null;
      if (address === null) link.removeAttribute('href');
      else link.href = address;
    }

    this.#compactPlayer = CompactPlayer(this.#document, this.#audio, record.title, this.#reportError);
    this.#byId('reading-player').replaceChildren(this.#compactPlayer.root);
  }

  /**
   * The open sarv's stored sections again, after more were stored.
   * @param {Array<{index: number, blob: Blob, words?: Array<[number, number]>}>} chunks
   */
  update(chunks) {
    this.#highlighter?.update(chunks);
  }

  /** The view has just been shown: the spoken part comes into view at once while the sarv plays. */
  shown() {
    this.#highlighter?.revealMark();
  }

  /** Forgets the sarv; the view keeps its last content. */
  clear() {
    this.#floating.close();
    this.#compactPlayer?.dispose();
    this.#highlighter?.dispose();
    this.#compactPlayer = null;
    this.#highlighter = null;
    this.#record = null;
  }
}
