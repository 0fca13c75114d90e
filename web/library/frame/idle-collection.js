/**
 * Has the engine collect the page's garbage once the page is idle. A sarv that was playing leaves
 * Blobs behind when another is opened or it is closed, and each keeps sections registered with the
 * browser process until the page is collected: for a long sarv that is thousands of registrations,
 * some tens of MB. The engine puts that collection off for as long as the page's own heap stays
 * small, which is many opens, and the browser's memory grows with each of them. The shell exposes
 * the collector to its pages; elsewhere nothing is done.
 * @param {Window & {gc?: () => void}} win
 */
export function collectWhenIdle(win) {
  if (typeof win.gc !== 'function') return;
  const collect = () => win.gc();
  if (win.requestIdleCallback) win.requestIdleCallback(collect, { timeout: 5000 });
  else win.setTimeout(collect, 0);
}
