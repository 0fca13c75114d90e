/**
 * The pill page's state: one of each for the life of the page. Every pill
 * module takes this object as its first argument instead of reaching for
 * page globals.
 */

/**
 * @typedef {object} PillElements
 * @property {HTMLElement} pill
 * @property {HTMLButtonElement} sarv the main button
 * @property {HTMLElement} status
 * @property {HTMLButtonElement} back
 * @property {HTMLButtonElement} play
 * @property {HTMLElement} track
 * @property {HTMLElement} buffered
 * @property {HTMLElement} progress
 * @property {HTMLButtonElement} speed
 * @property {HTMLButtonElement} close
 * @property {HTMLAudioElement} audio
 */

/**
 * @typedef {object} PillPage
 * @property {PillElements} elements
 * @property {{ request: Function, stop: Function }} engine the page's SpeechEngine
 * @property {import('../pipeline/playback/sarv-player.js').SarvPlayer} player
 * @property {import('../pipeline/playback/sound-bridge.js').SoundBridge} bridge sounds a reading
 *   from its first section while the player's element, muted, keeps the timeline
 * @property {(sarv?: {title: string, voiceName: string} | null) => void} setMediaMetadata
 * @property {Storage | null} storage where the playback speed is kept
 * @property {'idle' | 'busy' | 'message' | 'player'} mode
 * @property {ReturnType<typeof setTimeout> | undefined} messageTimer the pending return from a message
 * @property {(() => void) | null} messageAction what a click on the status runs
 * @property {ReturnType<typeof setTimeout> | undefined} resizeTimer the held resize of the panel
 * @property {import('./pill-session.js').PillSession | null} session
 * @property {number} sessionToken raised by every stop and every start of a reading
 * @property {number} speed the playback rate
 * @property {number} pausedAt when `audio` last paused (ms since the epoch)
 * @property {boolean} reportedBusy the busy value last sent to the host
 */

const elementIds = ['pill', 'sarv', 'status', 'back', 'play', 'track', 'buffered', 'progress', 'speed', 'close', 'audio'];

/**
 * The page's elements by id.
 * @param {Document} document
 * @returns {PillElements}
 */
export function findPillElements(document) {
  const elements = {};
  for (const id of elementIds) {
    const element = document.getElementById(id);
    if (!element) throw new Error(`The pill page has no #${id}.`);
    elements[id] = element;
  }
  return /** @type {PillElements} */ (elements);
}

/**
 * The state of a freshly loaded pill page.
 * @param {Pick<PillPage, 'elements' | 'engine' | 'storage' | 'speed'>} parts
 * @returns {PillPage} without `player`, `bridge` and `setMediaMetadata`, which the
 *   page adds once they exist (the player's change callback needs the page)
 */
export function createPillPage({ elements, engine, storage, speed }) {
  return {
    elements,
    engine,
    player: /** @type {any} */ (null),
    bridge: /** @type {any} */ (null),
    setMediaMetadata: () => {},
    storage,
    mode: 'idle',
    messageTimer: undefined,
    messageAction: null,
    resizeTimer: undefined,
    session: null,
    sessionToken: 0,
    speed,
    pausedAt: Date.now(),
    reportedBusy: false,
  };
}
