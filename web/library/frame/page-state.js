/**
 * The library page's shared state and page-wide objects.
 *
 * The page's modules call each other in circles (making renders the shelf and plays a sarv; the
 * shelf continues a sarv; the player draws a cassette). None of them imports another: each reads
 * and writes `state`, uses the objects in `page`, and reaches the others through `actions`, which
 * the start-up module fills once with every module's operations.
 */

/** Module-wide variables of the page; each module documents which it reads and writes. */
export const state = {
  /** @type {'new'|'recording'|'library'|'player'|'reader'} */
  currentView: 'new',
  /** The library as last loaded, newest first: the shelf's records (no text, no parts). */
  librarySarvs: [],
  /** Raised by each reload of the library; only the latest one's list is kept. */
  libraryToken: 0,
  /** The token of the latest reload while its read goes on; 0 otherwise. */
  libraryReading: 0,
  /** The sarv open in the player, or null. */
  openRecord: null,
  /** The open sarv's contiguous section WAVs. */
  openBlobs: [],
  /** Why the open sarv's audio cannot be played, shown in place of its status; or null. */
  playbackProblem: null,
  /** Raised by each open and by removing the open sarv; a stale load stops. */
  openToken: 0,
  /** Ends the reading of the open sarv's later sections while it is under way; null otherwise. */
  stopReading: null,
  /** Object URL behind the Download link, or null. */
  downloadUrl: null,
  /** Time (ms) of the last periodic position save. */
  lastPositionSave: 0,
  /** The previous sarv's position that waits for the next sarv to play before it is stored: `{id, record, written}`, or null. */
  positionWaiting: null,
  /**
   * Each sarv's listening position as this page last took it or, for one it has not taken, as the
   * library stored it when the page read the shelf: only this page stores positions, so an open
   * can start from it without waiting for its record to be read.
   * @type {Map<string, number>}
   */
  knownPositions: new Map(),
  isGenerating: false,
  generatingId: null,
  /**
   * The sarvs that other pages of the origin (the pill's reading, another tab) were recording at
   * the last reading of the library.
   * @type {Set<string>}
   */
  recordedElsewhere: new Set(),
  /** @type {AbortController|null} */
  runAbort: null,
  /** Settles once the run under way has ended and stored its record; null before the first run. */
  runFinished: null,
  isImporting: false,
  isSubmitting: false,
  /** The link whose article the composer holds. */
  importedUrl: '',
  /** Raised each time the draft is cleared. */
  draftToken: 0,
  /** Raised by each routing. */
  routeToken: 0,
  preparedEngine: null,
  preparingEngine: null,
};

/**
 * Objects made once at start (in the start-up order) and kept for the page's life:
 * `inApp`, `engine` (SpeechEngine), `audio` (the page's one audio element), `player` (SarvPlayer),
 * `setMediaMetadata` (names the playing sarv in the Media Session), `readerView` (ReaderView),
 * `generationPanel` (GenerationPanel), `readShelf` (reads the shelf's records in the shelf worker),
 * `shelfSnapshot` (the shelf's first records as last drawn, kept for the next start),
 * `collectGarbage` (has the engine collect the page's garbage once the page is idle).
 */
export const page = {
  inApp: false,
  engine: null,
  /** @type {HTMLAudioElement|null} */
  audio: null,
  player: null,
  /** @type {((sarv?: {title: string, voiceName: string} | null) => void) | null} */
  setMediaMetadata: null,
  readerView: null,
  generationPanel: null,
  /** @type {(() => Promise<import('../../pipeline/library/shelf-records.js').ShelfRecord[]>) | null} */
  readShelf: null,
  /** @type {ReturnType<typeof import('../shelf/shelf-snapshot.js').createShelfSnapshot> | null} */
  shelfSnapshot: null,
  /** @type {(() => void) | null} */
  collectGarbage: null,
};

/**
 * Operations of the page's modules, bound late so that no module imports another.
 * Filled by `bindActions` at start; a call before then fails loudly.
 * @type {Record<string, (...args: any[]) => any>}
 */
export const actions = {};

/**
 * Adds named operations to `actions`; each name is bound once.
 * @param {Record<string, Function>} named
 */
export function bindActions(named) {
  for (const [name, operation] of Object.entries(named)) {
    if (typeof operation !== 'function') throw new TypeError(`Action ${name} is not a function.`);
    if (Object.hasOwn(actions, name)) throw new Error(`Action ${name} is bound twice.`);
    actions[name] = operation;
  }
}
