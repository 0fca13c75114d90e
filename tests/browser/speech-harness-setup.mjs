/**
 * Builds the speech test pages with the loopback deployment and opens them
 * in Chromium beside the loopback model hub. Shared by the speech page tests
 * and the speech benchmark.
 */
import { join } from 'node:path';
import { startModelHub } from '../fixtures/model-hub.mjs';
import { buildTestPages, repoRoot } from '../support/build-pages.mjs';
import { launchChromium } from '../support/chromium.mjs';
import { startStaticServer } from '../support/static-server.mjs';

export const speechPagesOut = join(repoRoot, 'build', 'browser-speech-pages');

/** Builds the pages into `speechPagesOut`. */
export function buildSpeechPages() {
  return buildTestPages({ pagesDir: join(import.meta.dirname, 'speech-pages'), outDir: speechPagesOut });
}

/**
 * Starts the hub and the page server; pages are opened with `openHarness`.
 * @param {{ headers?: Record<string, string> }} [options] response headers of the page server
 */
export async function startSpeechSite({ headers } = {}) {
  const hub = await startModelHub();
  const site = await startStaticServer({ root: speechPagesOut, headers });
  return {
    hub,
    site,
    /**
     * Opens the harness page in a new browser (or the given one).
     * @param {Parameters<typeof launchChromium>[0]} [launchOptions]
     */
    async openHarness(launchOptions) {
      const browser = await launchChromium(launchOptions);
      const page = await browser.context.newPage();
      await page.goto(`${site.url}/speech-harness.html`);
      return { browser, page };
    },
    async close() {
      await site.close();
      await hub.close();
    },
  };
}
