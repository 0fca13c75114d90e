/**
 * The library page's frame in Chromium: host detection, the views and their focus, routing by
 * the hash, the library reload on other pages' changes, and the start without storage.
 */
import { describe, expect, it } from 'vitest';
import { commandCalls } from '../support/fake-host.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

/** Waits until the page's first routing has shown a view with its heading focused. */
async function firstViewShown(page) {
  await page.waitForFunction(() => document.activeElement?.matches('h1, h2'));
}

/** Which view regions are shown, which links, and what has the focus. */
function viewState(page) {
  return page.evaluate(() => {
    const shown = (id) => !document.getElementById(id).hidden;
    return {
      hash: location.hash,
      create: shown('create-view'),
      library: shown('library-view'),
      listen: shown('listen-view'),
      reading: shown('reading-view'),
      libraryLink: shown('library-link'),
      newLink: shown('new-sarv-link'),
      focused: document.activeElement?.matches('.intro h1') ? 'intro' : document.activeElement?.closest('#shelf') ? 'shelf' : document.activeElement?.tagName,
    };
  });
}

describe('start-up', () => {
  it('in the application: data-platform set, the "new" view with the intro focused, and no errors', async () => {
    const page = await library.openLibrary();
    await firstViewShown(page);
    expect(await page.evaluate(() => ({ ...document.documentElement.dataset }))).toMatchObject({ platform: 'mac', host: 'app' });
    expect(await viewState(page)).toMatchObject({ create: true, library: false, listen: false, reading: false, libraryLink: true, newLink: false, focused: 'intro' });
    expect(await page.evaluate(() => document.querySelector('.brand').getAttribute('href'))).toBe('#library');
  });

  it('in a browser: no data-platform, the web-only parts shown and the tab-only key hint', async () => {
    const page = await library.openLibrary({ inApp: false });
    await firstViewShown(page);
    expect(await page.evaluate(() => document.documentElement.dataset.platform)).toBeUndefined();
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('.install-help')).display)).not.toBe('none');
    expect(await page.evaluate(() => document.getElementById('api-key-hint').textContent)).toBe('Kept in this tab only. Sent only to your provider.');
  });
});
