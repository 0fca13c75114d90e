/**
 * Chromium with the pipeline's raw ES modules served from the repository on
 * loopback: tests open the pipeline test page and import the modules in it.
 */
import { join } from 'node:path';
import { launchChromium } from './chromium.mjs';
import { startStaticServer } from './static-server.mjs';

const repoRoot = join(import.meta.dirname, '..', '..');

/** Lets the player start audio without a user gesture, as the app's web views do. */
export const autoplayArg = '--autoplay-policy=no-user-gesture-required';

/**
 * @returns {Promise<{ context: import('playwright-core').BrowserContext, origin: string,
 *   openPage: (name?: string) => Promise<import('playwright-core').Page>, close: () => Promise<void> }>}
 */
export async function startPipelineBrowser() {
  const server = await startStaticServer({ root: repoRoot });
  const browser = await launchChromium({ args: [autoplayArg] });
  return {
    context: browser.context,
    origin: server.url,
    /** Opens a test page of tests/browser/pages/, the pipeline page unless another is named. */
    async openPage(name = 'pipeline.html') {
      const page = await browser.context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      page.pageErrors = errors;
      await page.goto(`${server.url}/tests/browser/pages/${name}`);
      return page;
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/**
 * A page of the pipeline browser whose `window.f` holds a fresh player
 * fixture (tests/browser/pages/player-fixture.js) on its audio element.
 * @param {{ openPage: () => Promise<import('playwright-core').Page> }} browser
 */
export async function openPlayerPage(browser) {
  const page = await browser.openPage();
  await page.evaluate(async () => {
    await import('/tests/browser/pages/player-fixture.js');
    window.f = window.fixture.createFixture();
  });
  return page;
}
