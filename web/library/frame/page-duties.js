/**
 * Duties of the library page that depend on where it runs: telling the host whether the page is
 * in use (so that it restarts into an update only when nothing would be lost), the update banner,
 * the offline banner, and in a browser the service worker and the install prompt.
 */
import { invokeCommand, listenEvent } from '../../bridge/host.js';
import { page } from './page-state.js';

/** How often the page looks at whether it is busy. */
export const busyPollMs = 1000;
/** A waiting service-worker update is applied automatically only this soon after start. */
export const autoUpdateWindowMs = 10_000;

/**
 * A reporter of the page's busy state: it sends a change once, and the current state whenever
 * forced. The host starts from "not busy", and so does the reporter.
 * @param {{idle: () => boolean, send: (busy: boolean) => Promise<unknown>}} options
 * @returns {(force?: boolean) => void} reportBusy
 */
export function busyReporter({ idle, send }) {
  let lastReported = false;
  return function reportBusy(force = false) {
    const busy = !idle();
    if (busy === lastReported && !force) return;
    lastReported = busy;
    // A lost report is repeated by the next change or the host's next question.
    send(busy).catch(() => {});
  };
}

/**
 * In the application: busy reports every second and on the host's "report-busy", and the banner
 * that offers the restart once an update is ready. Nothing in a browser.
 * @param {{idle: () => boolean}} options
 * @param {Document} [doc]
 * @returns {{reportBusy: (force?: boolean) => void}|null}
 */
export function setupUpdateBanner({ idle }, doc = document) {
  const banner = doc.getElementById('app-update');
  if (!page.inApp || !banner) return null;
  const reportBusy = busyReporter({ idle, send: (busy) => invokeCommand('set_busy', { busy }) });
  setInterval(() => reportBusy(), busyPollMs);
  listenEvent('report-busy', () => reportBusy(true));

  const show = (version) => {
    if (typeof version !== 'string' || version === '') return;
    banner.querySelector('[data-version]').textContent = version;
    banner.hidden = false;
  };
  listenEvent('update-ready', ({ payload }) => show(payload));
  invokeCommand('update_ready').then(show, () => {});
  banner.querySelector('button').addEventListener('click', () => {
    invokeCommand('restart_to_update').catch(() => {});
  });
  return { reportBusy };
}

/**
 * Whether a waiting service-worker update may take over now: only for a page that a worker
 * already controls, early in its life and idle, so that nobody loses what they were doing.
 * @param {{waiting: boolean, controlled: boolean, sinceStartMs: number, idle: boolean}} facts
 */
export function shouldSkipWaiting({ waiting, controlled, sinceStartMs, idle }) {
  return waiting && controlled && sinceStartMs < autoUpdateWindowMs && idle;
}

function bindOfflineBanner(win, doc) {
  const banner = doc.getElementById('offline-status');
  if (!banner) return;
  const update = () => {
    banner.hidden = win.navigator.onLine;
  };
  update();
  win.addEventListener('online', update);
  win.addEventListener('offline', update);
}

function bindInstallPrompt(win, doc) {
  const button = doc.getElementById('install-app');
  if (!button) return;
  let kept = null;
  const standalone = () => win.matchMedia('(display-mode: standalone)').matches || win.navigator.standalone === true;
  win.addEventListener('beforeinstallprompt', (event) => {
    event.preventDefault();
    kept = event;
    if (!standalone()) button.hidden = false;
  });
  button.addEventListener('click', async () => {
    const prompt = kept;
    if (!prompt) return;
    kept = null;
    button.hidden = true;
    try {
      prompt.prompt();
      await prompt.userChoice;
    } catch {
      // The browser's own prompt failed; the button stays hidden until it offers again.
    }
  });
  win.addEventListener('appinstalled', () => {
    kept = null;
    button.hidden = true;
  });
}

async function registerServiceWorker(idle, win, setReadyText) {
  const workers = win.navigator.serviceWorker;
  let registration;
  try {
    registration = await workers.register('/sw.js', { updateViaCache: 'none' });
  } catch {
    setReadyText('Offline setup did not finish. Reopen while connected to try again.');
    return;
  }
  let reloading = false;
  const checkWaiting = () => {
    const waiting = registration.waiting;
    if (!waiting) return;
    const facts = { waiting: true, controlled: Boolean(workers.controller), sinceStartMs: win.performance.now(), idle: idle() };
    if (shouldSkipWaiting(facts)) {
      reloading = true;
      waiting.postMessage('skip-waiting');
    } else {
      setReadyText('Update ready. Close and reopen Quillo to update.');
    }
  };
  checkWaiting();
  workers.addEventListener('controllerchange', () => {
    if (reloading) win.location.reload();
  });
  registration.addEventListener('updatefound', () => {
    registration.installing?.addEventListener('statechange', checkWaiting);
  });
  workers.ready.then(() => {
    setReadyText('Works offline.');
    checkWaiting();
  });
}

/**
 * The offline banner everywhere; in a browser also the install prompt and the service worker.
 * @param {{idle: () => boolean}} options
 * @param {{win?: Window, doc?: Document}} [where]
 */
export function setupOfflineSupport({ idle }, { win = window, doc = document } = {}) {
  bindOfflineBanner(win, doc);
  bindInstallPrompt(win, doc);
  const readyStatus = doc.getElementById('offline-ready');
  const setReadyText = (text) => {
    if (readyStatus) readyStatus.textContent = text;
  };
  if (page.inApp || !('serviceWorker' in win.navigator)) {
    setReadyText('');
    return;
  }
  registerServiceWorker(idle, win, setReadyText);
}
