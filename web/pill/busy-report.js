import { invokeCommand } from '../bridge/host.js';

/** After a pause, the pill still counts as busy for this long (30 minutes). */
export const busyGrace = 1_800_000;
/** How often the busy value is checked. */
export const busyCheckInterval = 1000;

/**
 * Whether the pill is busy: preparing, reading the selection or recording,
 * or in player mode while playing and for `busyGrace` after a pause.
 * @param {import('./pill-page.js').PillPage} page
 * @param {number} now ms since the epoch
 */
function isBusy(page, now) {
  if (page.mode === 'busy') return true;
  return page.mode === 'player' && (!page.elements.audio.paused || now - page.pausedAt < busyGrace);
}

/**
 * Tells the host whether the pill is busy: only when the value changed,
 * unless forced. A failure is ignored.
 * @param {import('./pill-page.js').PillPage} page
 * @param {boolean} [forced]
 */
export function reportBusy(page, forced = false) {
  const busy = isBusy(page, Date.now());
  if (busy === page.reportedBusy && !forced) return;
  page.reportedBusy = busy;
  invokeCommand('set_busy', { busy }).catch(() => {});
}

/**
 * Checks the busy value every second for the life of the page and keeps the
 * time of the last pause.
 * @param {import('./pill-page.js').PillPage} page
 */
export function startBusyReporting(page) {
  page.elements.audio.addEventListener('pause', () => {
    page.pausedAt = Date.now();
  });
  setInterval(() => reportBusy(page), busyCheckInterval);
}
