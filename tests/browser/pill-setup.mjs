/**
 * The built pill page in Chromium with the recorded fake host, the tiny
 * voice model on its loopback hub, and probes that the page cannot tell
 * apart from the real thing:
 * - every "generate" request that reaches the speech worker is recorded in
 *   `window.voiceRequests`; one whose text equals `window.voiceFault` is sent
 *   with a voice the worker does not know, so the real worker fails it;
 * - `window.pillTimeline` lists each state the pill showed, as "mode|status".
 */
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { buildAppPages, startAppPagesSite } from '../support/app-pages.mjs';
import { launchChromium } from '../support/chromium.mjs';
import { pauseClockAhead } from '../support/page-clock.mjs';
import { installFakeHost } from '../support/fake-host.mjs';
import { autoplayArg } from '../support/pipeline-page.mjs';

function pillProbeScript() {
  window.voiceRequests = [];
  window.voiceFault = null;
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    postMessage(message, ...rest) {
      if (message?.type === 'generate') {
        window.voiceRequests.push(message.text);
        window.onVoiceRequest?.(message.text);
        if (message.text === window.voiceFault) message = { ...message, voice: 'zz_nobody' };
      }
      return super.postMessage(message, ...rest);
    }
  };

  window.pillTimeline = [];
  new MutationObserver(() => {
    const pill = document.getElementById('pill');
    const status = document.getElementById('status');
    if (!pill || !status) return;
    const state = `${pill.dataset.mode}|${status.textContent}`;
    if (window.pillTimeline.at(-1) !== state) window.pillTimeline.push(state);
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

/** Reads the sarv library straight from IndexedDB: records with their stored section indices. */
function readLibrary() {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const transaction = opening.result.transaction(['articles', 'chunks']);
      const articles = transaction.objectStore('articles').getAll();
      const chunks = transaction.objectStore('chunks').getAllKeys();
      transaction.oncomplete = () => {
        opening.result.close();
        resolve(
          articles.result.map((record) => ({
            ...record,
            sections: chunks.result.filter(([id]) => id === record.id).map(([, index]) => index),
          })),
        );
      };
    };
  });
}

/** Builds the pages and starts the hub, the page server and Chromium. */
export async function startPillBrowser() {
  buildAppPages();
  const site = await startAppPagesSite({ withModelHub: true });
  const browser = await launchChromium({ args: [autoplayArg] });
  return {
    context: browser.context,
    /**
     * Opens the pill page at the pill's player size.
     * @param {{ speed?: string | null, beforeLoad?: Function }} [options] `speed`: what local
     *   storage holds under "speed" as the page loads; `beforeLoad`: a further init script
     */
    async openPill({ speed = null, beforeLoad } = {}) {
      const page = await browser.context.newPage();
      page.pageErrors = [];
      page.on('pageerror', (error) => page.pageErrors.push(error));
      await page.setViewportSize({ width: 292, height: 36 });
      await installFakeHost(page);
      await page.addInitScript(pillProbeScript);
      await page.addInitScript((speed) => {
        if (speed === null) localStorage.removeItem('speed');
        else localStorage.setItem('speed', speed);
      }, speed);
      if (beforeLoad) await page.addInitScript(beforeLoad);
      await page.goto(`${site.url}/index.html`);
      return page;
    },
    async close() {
      await browser.close();
      await site.close();
    },
  };
}

/**
 * Registers the hooks of a test file: one browser on a fake clock that runs
 * freely unless a test pauses it; after each test the clock runs again, the
 * pages opened are checked for uncaught errors and closed.
 * @returns {{ clock: import('playwright-core').Clock, pauseClock: (page: import('playwright-core').Page) => Promise<void>,
 *   openPill: (options?: object) => Promise<import('playwright-core').Page> }}
 */
export function usePillBrowser() {
  let pills;
  let opened = [];
  beforeAll(async () => {
    pills = await startPillBrowser();
    await pills.context.clock.install();
  });
  afterAll(() => pills?.close());
  afterEach(async () => {
    await pills.context.clock.resume();
    for (const page of opened.splice(0)) {
      expect(page.pageErrors).toEqual([]);
      await page.close();
    }
  });
  return {
    get clock() {
      return pills.context.clock;
    },
    /** Stops the page's timers a little ahead of its present time; tests move time on from there. */
    async pauseClock(page) {
      await pauseClockAhead(pills.context.clock, page);
    },
    async openPill(options) {
      const page = await pills.openPill(options);
      opened.push(page);
      return page;
    },
  };
}

/**
 * Every stored sarv, each with `sections`, the indices of its stored sections.
 * @param {import('playwright-core').Page} page
 */
export const storedSarvs = (page) => page.evaluate(readLibrary);

/** Resolves when the pill shows `mode` (and `status`, when given). */
export function pillShows(page, mode, status, timeout = 60_000) {
  return page.waitForFunction(
    ([mode, status]) =>
      document.getElementById('pill').dataset.mode === mode &&
      (status === undefined || document.getElementById('status').textContent === status),
    [mode, status],
    { timeout },
  );
}

/** The pill's visible state. */
export function pillState(page) {
  return page.evaluate(() => {
    const status = document.getElementById('status');
    return {
      mode: document.getElementById('pill').dataset.mode,
      status: status.textContent,
      tooltip: status.title,
      action: status.classList.contains('action'),
    };
  });
}

/** The voice is prepared and warmed: the start-up sequence is over. */
export const voiceWarmed = (page) =>
  page.waitForFunction(() => window.fakeHost.calls.some((call) => call.name === 'log' && /^warm: \d+ms$/.test(call.args.message)), null, {
    timeout: 60_000,
  });
