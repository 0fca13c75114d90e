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
