/**
 * The built library page (app.html) in Chromium with the recorded fake host and the tiny voice
 * model on its loopback hub, the locale pinned to en-US. The page's clock is playwright's: tests
 * pause it and move time on where a wait matters.
 */
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { buildAppPages, startAppPagesSite } from '../support/app-pages.mjs';
import { launchChromium } from '../support/chromium.mjs';
import { pauseClockAhead } from '../support/page-clock.mjs';
import { installFakeHost } from '../support/fake-host.mjs';
import { seedLibraryInPage } from '../support/library-seed.mjs';
import { autoplayArg } from '../support/pipeline-page.mjs';

/** Builds the pages and starts the hub, the page server and Chromium. */
export async function startLibraryBrowser() {
  buildAppPages();
  const site = await startAppPagesSite({ withModelHub: true });
  const browser = await launchChromium({ args: [autoplayArg, '--lang=en-US'], locale: 'en-US' });
  return {
    context: browser.context,
    url: site.url,
    /**
     * Opens app.html.
     * @param {{ inApp?: boolean, answers?: Record<string, unknown>, hash?: string, beforeLoad?: Function|Function[],
     *   beforeLoadArg?: unknown, viewport?: {width: number, height: number} }} [options]
     *   `inApp`: with the fake host (default) or as in an ordinary browser; `answers`: the fake
     *   host's answers per command from the start; `beforeLoad`: further init scripts, each given `beforeLoadArg`
     */
    async openLibrary({ inApp = true, answers = {}, hash = '', beforeLoad, beforeLoadArg, viewport } = {}) {
      const page = await browser.context.newPage();
      page.pageErrors = [];
      page.on('pageerror', (error) => page.pageErrors.push(error));
      if (viewport) await page.setViewportSize(viewport);
      if (inApp) await installFakeHost(page, { answers });
      for (const script of [beforeLoad ?? []].flat()) await page.addInitScript(script, beforeLoadArg);
      await page.goto(`${site.url}/app.html${hash}`);
      return page;
    },
    async close() {
      await browser.close();
      await site.close();
    },
  };
}

/**
 * Registers the hooks of a test file: one browser whose clock runs freely unless a test pauses
 * it; after each test the clock runs again, the pages opened are checked for uncaught errors and
 * closed, and the origin's storage is cleared so each test starts with an empty library.
 */
export function useLibraryBrowser() {
  let library;
  const opened = [];
  beforeAll(async () => {
    library = await startLibraryBrowser();
    await library.context.clock.install();
  });
  afterAll(() => library?.close());
  afterEach(async () => {
    await library.context.clock.resume();
    for (const page of opened.splice(0)) {
      expect(page.pageErrors).toEqual([]);
      await page.close();
    }
    const cleaner = await library.context.newPage();
    await cleaner.goto(`${library.url}/sarv.svg`);
    await cleaner.evaluate(async () => {
      localStorage.clear();
      await new Promise((resolve) => {
        const removal = indexedDB.deleteDatabase('lumaro-reader');
        removal.onsuccess = removal.onerror = removal.onblocked = () => resolve();
      });
    });
    await cleaner.close();
  });
  return {
    get context() {
      return library.context;
    },
    get url() {
      return library.url;
    },
    /** Stops the page's timers a little ahead of its present time; tests move time on from there. */
    async pauseClock(page) {
      await pauseClockAhead(library.context.clock, page);
    },
    async openLibrary(options) {
      const page = await library.openLibrary(options);
      opened.push(page);
      return page;
    },
    /**
     * Stores sarvs in the origin's library from a page of the origin, before a library page opens.
     * @param {...ReturnType<import('../support/library-seed.mjs').seededSarv>} sarvs
     */
    async seed(...sarvs) {
      const page = await library.context.newPage();
      await page.goto(`${library.url}/sarv.svg`);
      await page.evaluate(seedLibraryInPage, sarvs);
      await page.close();
    },
  };
}
