/**
 * The library page's duties in the built page: busy reports to the host on a paused clock, the
 * update banner, the offline banner, and the parts that only the web site shows.
 */
import { describe, expect, it } from 'vitest';
import { answerCommand, commandCalls, fireHostEvent } from '../support/fake-host.mjs';
import { countAsOnline } from '../support/online.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const browser = useLibraryBrowser();
/** The library page, counted as online whatever the machine's network. */
const library = {
  get context() {
    return browser.context;
  },
  async openLibrary(options) {
    const page = await browser.openLibrary(options);
    await countAsOnline(browser.context, page);
    return page;
  },
};
const busyReports = async (page) => (await commandCalls(page, 'set_busy')).map(({ busy }) => busy);
const shown = (page, selector) => page.locator(selector).isVisible();
/** Pauses the page clock a second ahead: on a busy machine a shorter lead may already have passed. */
const pauseClock = async (page) => library.context.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);

describe('busy reports', () => {
  it('an idle page says nothing; typing reports busy within a second, emptying the draft reports idle', async () => {
    const page = await library.openLibrary();
    await pauseClock(page);
    await library.context.clock.runFor(3000);
    expect(await busyReports(page)).toEqual([]);

    await page.fill('#text', 'x');
    await library.context.clock.runFor(1000);
    expect(await busyReports(page)).toEqual([true]);
    await library.context.clock.runFor(3000);
    expect(await busyReports(page)).toEqual([true]);

    await page.fill('#text', '');
    await library.context.clock.runFor(1000);
    expect(await busyReports(page)).toEqual([true, false]);
  });

  it('answers every "report-busy" at once with the current state, changed or not', async () => {
    const page = await library.openLibrary();
    await pauseClock(page);
    await fireHostEvent(page, 'report-busy');
    await fireHostEvent(page, 'report-busy');
    expect(await busyReports(page)).toEqual([false, false]);
    await page.fill('#text', 'A draft.');
    await fireHostEvent(page, 'report-busy');
    expect(await busyReports(page)).toEqual([false, false, true]);
    await library.context.clock.runFor(2000);
    expect(await busyReports(page)).toEqual([false, false, true]);
  });

  it('a playing sarv makes the page busy until it is paused', async () => {
    const page = await library.openLibrary();
    await pauseClock(page);
    await page.evaluate(() => {
      const audio = document.getElementById('audio');
      Object.defineProperty(audio, 'paused', { configurable: true, get: () => window.audioPaused ?? true });
      window.audioPaused = false;
    });
    await library.context.clock.runFor(1000);
    await page.evaluate(() => (window.audioPaused = true));
    await library.context.clock.runFor(1000);
    expect(await busyReports(page)).toEqual([true, false]);
  });
});

describe('the update banner', () => {
  it('shows the version the host has ready at start, and Restart asks the host to restart', async () => {
    const page = await library.openLibrary({ answers: { update_ready: '2.0.1' } });
    await page.waitForFunction(() => !document.getElementById('app-update').hidden);
    expect(await page.locator('#app-update').textContent()).toMatch(/Quillo 2\.0\.1 is ready\. Restart to start using it\.\s*Restart/);
    await page.click('#app-update button');
    expect(await commandCalls(page, 'restart_to_update')).toEqual([{}]);
  });

  it('stays hidden while nothing is ready and shows on "update-ready"', async () => {
    const page = await library.openLibrary({ answers: { update_ready: null } });
    await expect.poll(() => commandCalls(page, 'update_ready')).toEqual([{}]);
    expect(await shown(page, '#app-update')).toBe(false);
    await fireHostEvent(page, 'update-ready', '');
    expect(await shown(page, '#app-update')).toBe(false);
    await fireHostEvent(page, 'update-ready', '1.2.3');
    expect(await shown(page, '#app-update')).toBe(true);
    expect(await page.locator('#app-update [data-version]').textContent()).toBe('1.2.3');
  });
});

describe('where the page runs', () => {
  it('shows the offline banner exactly while the browser is offline', async () => {
    const page = await library.openLibrary();
    await page.waitForFunction(() => document.getElementById('offline-status').hidden);
    await library.context.setOffline(true);
    try {
      await page.waitForFunction(() => !document.getElementById('offline-status').hidden);
      expect(await page.locator('#offline-status').textContent()).toBe('You’re offline. Saved sarvs still play.');
    } finally {
      await library.context.setOffline(false);
    }
    await countAsOnline(library.context, page);
    await page.waitForFunction(() => document.getElementById('offline-status').hidden);
  });

  it('in the application hides the web-only parts and registers no service worker', async () => {
    const page = await library.openLibrary({ viewport: { width: 1000, height: 800 } });
    expect(await shown(page, '#mac-download')).toBe(false);
    expect(await shown(page, '.mac-app')).toBe(false);
    await page.click('#settings-open');
    expect(await shown(page, '.install-help')).toBe(false);
    expect(await page.locator('#offline-ready').textContent()).toBe('');
    expect(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((all) => all.length))).toBe(0);
  });

  it('in a browser shows the web-only parts on wide screens and reports a failed offline setup', async () => {
    const page = await library.openLibrary({ inApp: false, viewport: { width: 1000, height: 800 } });
    expect(await page.title()).toBe('Article to Audio — Free, No Signup | Quillo');
    expect(await shown(page, '#mac-download')).toBe(true);
    expect(await page.getAttribute('#mac-download', 'href')).toBe('/download/mac');
    expect(await shown(page, '.mac-app')).toBe(true);
    await page.click('#settings-open');
    expect(await shown(page, '.install-help')).toBe(true);
    // The test server has no service worker script.
    await page.waitForFunction(() => document.getElementById('offline-ready').textContent.startsWith('Offline setup'));
    expect(await page.locator('#offline-ready').textContent()).toBe('Offline setup did not finish. Reopen while connected to try again.');

    await page.setViewportSize({ width: 600, height: 800 });
    expect(await shown(page, '#mac-download')).toBe(false);
    expect(await shown(page, '.mac-app')).toBe(false);
  });

  it.each([
    ['offers the browser\'s install prompt once and hides the button after it', false, true],
    ['keeps the install button hidden in an installed application', true, false],
  ])('%s', async (_, standalone, offered) => {
    const page = await library.openLibrary({
      inApp: false,
      beforeLoad: (standalone) => {
        if (standalone) Object.defineProperty(navigator, 'standalone', { value: true });
      },
      beforeLoadArg: standalone,
    });
    await page.evaluate(() => {
      const event = new Event('beforeinstallprompt', { cancelable: true });
      window.prompted = 0;
      event.prompt = () => (window.prompted += 1);
      event.userChoice = Promise.resolve({ outcome: 'accepted' });
      window.dispatchEvent(event);
      window.installDefaultPrevented = event.defaultPrevented;
    });
    expect(await page.evaluate(() => window.installDefaultPrevented)).toBe(true);
    expect(await page.evaluate(() => !document.getElementById('install-app').hidden)).toBe(offered);
    if (!offered) return;
    await page.click('#settings-open');
    await page.click('.install-help summary');
    await page.click('#install-app');
    expect(await page.evaluate(() => ({ prompted: window.prompted, hidden: document.getElementById('install-app').hidden }))).toEqual({ prompted: 1, hidden: true });
  });
});
