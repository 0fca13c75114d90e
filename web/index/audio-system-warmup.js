/**
 * Readies the engine for the page's first play while the page is idle: the first play of a
 * page otherwise pays for starting the browser's audio system and the page's media stack.
 * Nothing here opens an audio output, holds a device or plays.
 */
import { encodeWav } from '../pipeline/section-audio.js';

/** Runs `work` once the page is idle. */
function whenIdle(win, work) {
  if (win.requestIdleCallback) win.requestIdleCallback(work, { timeout: 2000 });
  else win.setTimeout(work, 0);
}

/**
 * Gets the browser's audio system started, so that the page's first play does not wait for it:
 * that start (a few hundred ms here) otherwise falls between the first sarv's metadata and its
 * first sound. Asking for the list of media devices starts it; the list itself is not used.
 * @param {Window} win
 */
export function warmAudioSystem(win) {
  const devices = win.navigator.mediaDevices;
  if (!devices?.enumerateDevices) return;
  whenIdle(win, () => devices.enumerateDevices().catch(() => {}));
}

/**
 * Has the page make its first media player: the engine sets up its media stack for it (a
 * channel and a context of the GPU process among it, some 20 ms here), which otherwise falls in
 * the task that starts loading the first sarv. A detached element loads the metadata of a few
 * milliseconds of silence and lets them go; the engine starts an audio output only for a play.
 * @param {Window} win
 */
export function warmMediaPlayer(win) {
  whenIdle(win, () => {
    const audio = win.document.createElement('audio');
    audio.preload = 'metadata';
    const url = win.URL.createObjectURL(encodeWav(new Float32Array(240)));
    const letGo = () => {
      audio.removeAttribute('src');
      audio.load();
      win.URL.revokeObjectURL(url);
    };
    audio.addEventListener('loadedmetadata', letGo, { once: true });
    audio.addEventListener('error', letGo, { once: true });
    audio.src = url;
  });
}
