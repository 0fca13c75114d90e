import { invokeCommand } from '../bridge/host.js';

/** Text of anything, even of objects that refuse to become a string. */
function asText(value) {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/**
 * Sends one diagnostic line to the host, which prints it behind "[pill] ".
 * The parts are joined with single spaces; a failure to log is ignored.
 * @param {...unknown} parts
 */
export function pillLog(...parts) {
  invokeCommand('log', { message: parts.map(asText).join(' ') }).catch(() => {});
}

/**
 * Logs every uncaught error and unhandled rejection of the page: failed
 * commands that nothing awaits end up here.
 * @param {Window} window
 */
export function logPageFailures(window) {
  window.addEventListener('error', (event) => pillLog('error:', event.message));
  window.addEventListener('unhandledrejection', (event) => pillLog('rejection:', event.reason));
}
