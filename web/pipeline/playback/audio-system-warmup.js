import { encodeWav } from '../sections/section-audio.js';

/**
 * Gets the browser's audio system started while the page is idle, so that the page's first
 * play does not wait for it: that start (a few hundred ms here) otherwise falls between the
 * first sarv's metadata and its first sound. Asking for the list of media devices starts it;
 * the list itself is not used, no output is opened and no device is held.
 * @param {Window} win
 */
export function warmAudioSystem(win) {
  const devices = win.navigator.mediaDevices;
  if (!devices?.enumerateDevices) return;
  const ask = () => devices.enumerateDevices().catch(() => {});
  if (win.requestIdleCallback) win.requestIdleCallback(ask, { timeout: 2000 });
  else win.setTimeout(ask, 0);
}

/**
 * Readies the engine's media pipeline for the section WAVs in a page whose first sound follows a
 * key press: a detached audio element loads a tenth of a second of silence, which brings up what a
 * first play otherwise waits for and later plays do not (the media player of the page's process,
 * the WAV demuxer and decoder, the audio output). Nothing is played and nothing is shown.
 * @param {Document} doc
 * @param {{ createObjectURL: (blob: Blob) => string, revokeObjectURL: (url: string) => void }} [urls]
 * @returns {Promise<void>} settles once the silence is loaded, or the engine refused it
 */
export function warmMediaPipeline(doc, urls = URL) {
  const element = doc.createElement('audio');
  const url = urls.createObjectURL(encodeWav(new Float32Array(2400)));
  return new Promise((resolve) => {
    const done = () => {
      element.removeAttribute('src');
      element.load();
      urls.revokeObjectURL(url);
      resolve();
    };
    element.addEventListener('canplaythrough', done, { once: true });
    element.addEventListener('error', done, { once: true });
    element.preload = 'auto';
    element.src = url;
    element.load();
  });
}
