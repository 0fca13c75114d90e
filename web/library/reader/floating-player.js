/**
 * The reader's transport in a small always-on-top window (Document Picture-in-Picture). The audio
 * keeps playing in the library page; the window's compact player only controls it.
 */
import { CompactPlayer } from './compact-player.js';

const windowSize = { width: 380, height: 215 };

/**
 * Whether the page's engine can open a floating window.
 * @param {Window} view
 */
export function canFloat(view) {
  return Boolean(view.documentPictureInPicture);
}

/** At most one floating window, bound to the library page's audio element. */
export class FloatingPlayer {
  #document;
  #audio;
  #onError;
  /** @type {Window|null} */
  #window = null;
  #player = null;
  // Raised by every open and close: a request that resolves after a newer one, or after the
  // reader moved on to another sarv, must not leave its window behind.
  #generation = 0;

  /**
   * @param {{document: Document, audio: HTMLMediaElement, onError: (error: unknown) => void}} options
   */
  constructor({ document, audio, onError }) {
    this.#document = document;
    this.#audio = audio;
    this.#onError = onError;
  }

  /** Whether a floating window is open. */
  get isOpen() {
    return this.#window !== null;
  }

  /**
   * Opens a floating window with a compact player for the sarv, closing the one open before.
   * A refused request (for example one that does not follow a user action) goes to `onError`.
   * @param {string} title the sarv's title
   */
  async open(title) {
    this.close();
    const generation = this.#generation;
    const page = this.#document;
    let floating;
    try {
      floating = await page.defaultView.documentPictureInPicture.requestWindow(windowSize);
    } catch (error) {
      this.#onError(error);
      return;
    }
    if (generation !== this.#generation) {
      floating.close();
      return;
    }
    const doc = floating.document;
    doc.title = 'Quillo';
    for (const sheet of page.querySelectorAll('link[rel="stylesheet"]')) {
      const link = doc.createElement('link');
      link.rel = 'stylesheet';
      link.href = sheet.href;
      doc.head.append(link);
    }
    // The appearance current now; a later change does not follow the window.
    const theme = page.documentElement.getAttribute('data-theme');
    if (theme !== null) doc.documentElement.setAttribute('data-theme', theme);
    doc.body.classList.add('floating-sarv-body');
    const player = CompactPlayer(doc, this.#audio, title, this.#onError);
    doc.body.append(player.root);
    this.#window = floating;
    this.#player = player;
    floating.addEventListener('pagehide', () => {
      player.dispose();
      if (this.#window === floating) {
        this.#window = null;
        this.#player = null;
      }
    }, { once: true });
  }

  /** Closes the open floating window, if any, and forgets a request still under way. */
  close() {
    this.#generation++;
    const floating = this.#window;
    this.#player?.dispose();
    this.#window = null;
    this.#player = null;
    floating?.close();
  }
}
