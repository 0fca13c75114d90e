/**
 * Connects the platform's media controls (media keys and the like) to the
 * sarv that a page plays. Every platform call that may refuse is guarded:
 * playback never fails because of the Media Session.
 */
import { loadIconArtwork } from './media-artwork.js';
import { pausePlayback, playbackDuration, playbackTime, seekPlayback, startPlayback } from './playback-controls.js';

const defaultSeekOffset = 15;

/** Element events after which the session's state may be out of step. */
const stateEvents = ['play', 'pause', 'ended', 'timeupdate', 'bufferchange', 'loadedmetadata', 'ratechange', 'seeked', 'emptied'];

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

function syncSessionState(session, audio) {
  session.playbackState = !audio.src ? 'none' : audio.paused ? 'paused' : 'playing';
  if (typeof session.setPositionState !== 'function') return;
  try {
    const duration = playbackDuration(audio);
    if (Number.isFinite(duration) && duration > 0) {
      session.setPositionState({ duration, playbackRate: audio.playbackRate, position: clamp(playbackTime(audio), 0, duration) });
    } else {
      session.setPositionState();
    }
  } catch {
    // Platforms refuse some states (a rate of 0, for one); the controls simply show less.
  }
}

/**
 * Registers the media actions for the element and keeps the session's state
 * in step with it, for the life of the page.
 * @param {HTMLMediaElement} audio
 * @param {object} [platform] for substitution; the page's own by default
 * @param {Navigator} [platform.navigator]
 * @param {typeof MediaMetadata} [platform.MediaMetadata]
 * @param {() => Promise<Array<{src: string, sizes: string, type: string}>>} [platform.loadArtwork]
 *   the artwork, loaded once, at the first name given; a sarv named before it has loaded gets it
 *   once it has, and a failed load leaves every name without artwork
 * @returns {(sarv?: {title: string, voiceName: string} | null) => void} `setMediaMetadata`:
 *   names the sarv that plays, or with nothing removes the name; a no-op
 *   where the page has no Media Session
 */
export function bindMediaSession(
  audio,
  { navigator = globalThis.navigator, MediaMetadata = globalThis.MediaMetadata, loadArtwork = loadIconArtwork } = {},
) {
  const session = navigator?.mediaSession;
  if (!session) return () => {};

  const updateState = () => syncSessionState(session, audio);
  const seek = (time) => {
    const duration = playbackDuration(audio);
    if (Number.isFinite(duration) && Number.isFinite(time)) seekPlayback(audio, clamp(time, 0, duration));
    updateState();
  };
  const actions = {
    play: () => startPlayback(audio).catch(() => {}),
    pause: () => pausePlayback(audio),
    seekbackward: (details) => seek(playbackTime(audio) - (details?.seekOffset ?? defaultSeekOffset)),
    seekforward: (details) => seek(playbackTime(audio) + (details?.seekOffset ?? defaultSeekOffset)),
    seekto: (details) => seek(details?.seekTime),
  };
  for (const [action, handler] of Object.entries(actions)) {
    try {
      session.setActionHandler(action, handler);
    } catch {
      // The platform does not offer this action; the others still work.
    }
  }
  for (const event of stateEvents) audio.addEventListener(event, updateState);

  let artwork = null;
  let artworkLoad = null;
  const addArtworkOnceLoaded = (metadata) => {
    artworkLoad ??= loadArtwork().catch(() => []);
    artworkLoad.then((loaded) => {
      artwork = loaded;
      if (loaded.length > 0 && session.metadata === metadata) metadata.artwork = loaded;
    });
  };

  return function setMediaMetadata(sarv) {
    if (MediaMetadata) {
      const metadata = sarv
        ? new MediaMetadata({ title: sarv.title, artist: 'Quillo', album: sarv.voiceName, artwork: artwork ?? [] })
        : null;
      session.metadata = metadata;
      if (metadata && artwork === null) addArtworkOnceLoaded(metadata);
    }
    updateState();
  };
}
