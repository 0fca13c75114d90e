/**
 * The library page's frame in Chromium: host detection, the views and their focus, routing by
 * the hash, and the library reload when other pages change it.
 */
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { unreadableParts } from '../../tools/legacy-css/legacy-css.mjs';
import { appPagesOut } from '../support/app-pages.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

/**
 * Waits until the page's first routing has shown a view with its heading focused, or the library
 * view of an empty library, whose heading is hidden with the shelf and cannot take the focus.
 */
async function firstViewShown(page) {
  await page.waitForFunction(
    () =>
      document.activeElement?.matches('h1, h2') ||
      (!document.getElementById('library-view').hidden && document.getElementById('shelf').hidden),
  );
}

/** Which view regions and links are shown, and which heading has the focus. */
function viewState(page) {
  return page.evaluate(() => {
    const shown = (id) => !document.getElementById(id).hidden;
    const focus = document.activeElement;
    return {
      hash: location.hash,
      create: shown('create-view'),
      library: shown('library-view'),
      listen: shown('listen-view'),
      reading: shown('reading-view'),
      libraryLink: shown('library-link'),
      newLink: shown('new-sarv-link'),
      focused: focus?.matches('.intro h1') ? 'intro' : focus?.matches('#shelf h2') ? 'shelf' : (focus?.tagName ?? null),
      tabIndex: focus?.tabIndex,
    };
  });
}

const newView = { create: true, library: false, listen: false, reading: false, libraryLink: true, newLink: false, focused: 'intro', tabIndex: -1 };
const libraryView = { create: false, library: true, listen: false, reading: false, libraryLink: false, newLink: true, focused: 'shelf', tabIndex: -1 };

/** Stores sarv records straight into the origin's library database, from a page of the origin. */
async function storeSarvs(page, records) {
  await page.evaluate(async (records) => {
    const database = await new Promise((resolve, reject) => {
      const opening = indexedDB.open('lumaro-reader', 1);
      opening.onupgradeneeded = () => {
        opening.result.createObjectStore('articles', { keyPath: 'id' });
        opening.result.createObjectStore('chunks', { keyPath: ['article', 'index'] });
      };
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
    });
    const transaction = database.transaction('articles', 'readwrite');
    for (const record of records) transaction.objectStore('articles').put(record);
    await new Promise((resolve) => (transaction.oncomplete = resolve));
    database.close();
  }, records);
}

const sarv = (id, completed) => ({ id, title: `Sarv ${id}`, text: 'One. Two.', source: '', provider: 'local', voice: 'af_heart', voiceName: 'Heart', parts: ['One.', 'Two.'], completed, duration: 0, position: 0, status: 'paused', created: 1 });

/** Opens the page once to create the library database, stores the records, and opens it again. */
async function openWithLibrary(records, options) {
  const first = await library.openLibrary();
  await firstViewShown(first);
  await storeSarvs(first, records);
  await first.close();
  return library.openLibrary(options);
}

describe('style sheet', () => {
  it('as built holds nothing the application\'s engine cannot read', () => {
    const assets = join(appPagesOut, 'assets');
    const sheets = readdirSync(assets).filter((name) => name.endsWith('.css'));
    expect(sheets.some((name) => name.startsWith('app-'))).toBe(true);
    for (const name of sheets) expect(unreadableParts(readFileSync(join(assets, name), 'utf8')), name).toEqual([]);
  });
});

describe('start-up', () => {
  it('in the application: data-platform set, the "new" view with the intro focused', async () => {
    const page = await library.openLibrary();
    await firstViewShown(page);
    expect(await page.evaluate(() => ({ ...document.documentElement.dataset }))).toMatchObject({ platform: 'mac', host: 'app' });
    expect(await viewState(page)).toEqual({ hash: '', ...newView });
    expect(await page.evaluate(() => document.querySelector('.brand').getAttribute('href'))).toBe('#library');
  });

  it('data-platform is set before any other start-up step: before the player takes the audio element', async () => {
    const page = await library.openLibrary({
      beforeLoad: () => {
        const listen = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (...args) {
          if (this instanceof HTMLAudioElement && !('platformAtFirstAudioListener' in window)) {
            window.platformAtFirstAudioListener = document.documentElement.dataset.platform ?? null;
          }
          return listen.apply(this, args);
        };
      },
    });
    await firstViewShown(page);
    expect(await page.evaluate(() => window.platformAtFirstAudioListener)).toBe('mac');
  });

  it('in a browser: no data-platform, the web-only parts shown and the tab-only key hint', async () => {
    const page = await library.openLibrary({ inApp: false });
    await firstViewShown(page);
    expect(await page.evaluate(() => document.documentElement.dataset.platform)).toBeUndefined();
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('.install-help')).display)).not.toBe('none');
    expect(await page.evaluate(() => document.getElementById('api-key-hint').textContent)).toBe('Kept in this tab only. Sent only to your provider.');
  });
});

describe('storage', () => {
  it('that cannot be opened at start: the message as an error, the "new" view, and the page still usable', async () => {
    const page = await library.openLibrary({
      beforeLoad: () => {
        // The status line is the composer's; where the page has none yet, a bare one stands in,
        // added once the markup is parsed and before the page's module runs.
        document.addEventListener('readystatechange', () => {
          if (document.readyState !== 'interactive' || document.getElementById('message')) return;
          document.getElementById('create-view').append(Object.assign(document.createElement('p'), { id: 'message' }));
        });
        IDBFactory.prototype.open = () => {
          throw new DOMException('The user denied permission to access the database.', 'UnknownError');
        };
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('Access is denied for this document.', 'SecurityError');
          },
        });
      },
    });
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    expect(await page.evaluate(() => [document.getElementById('message').textContent, document.getElementById('message').className])).toEqual([
      'Browser storage is unavailable. Try a regular browser window with storage enabled.',
      'error',
    ]);
    expect(await viewState(page)).toMatchObject({ create: true, library: false, newLink: false });
    await page.click('#settings-open');
    await page.selectOption('#provider', 'deepinfra');
    expect(await page.evaluate(() => document.getElementById('cloud-settings').hidden)).toBe(false);
  });
});

describe('routing', () => {
  it.each([
    ['#library with an empty library', [], '#library', { ...libraryView, focused: 'BODY' }],
    ['#recording without a run\'s card, empty library', [], '#recording', newView],
    ['#recording without a run\'s card', [sarv('a', 1)], '#recording', libraryView],
    ['a sarv whose first section is not recorded', [sarv('a', 0)], '#sarv=a', libraryView],
    ['a sarv that is not there, empty library', [], '#read=gone', newView],
    ['a malformed escape', [sarv('a', 1)], '#read=%E0%A4%A', libraryView],
    ['garbage', [], '#%%x=', newView],
    ['no hash with sarvs', [sarv('a', 1)], '', libraryView],
  ])('%s', async (_, records, hash, expected) => {
    const page = records.length ? await openWithLibrary(records, { hash }) : await library.openLibrary({ hash });
    await firstViewShown(page);
    expect(await viewState(page)).toEqual({ hash, ...expected });
  });

  it('links change the hash and show their view; New sarv with a modifier is left to the browser', async () => {
    const page = await openWithLibrary([sarv('a', 1)], { hash: '#library' });
    await firstViewShown(page);
    await page.click('#new-sarv-link');
    expect(await viewState(page)).toEqual({ hash: '#new', ...newView });
    await page.click('#library-link');
    await page.waitForFunction(() => location.hash === '#library');
    expect(await viewState(page)).toEqual({ hash: '#library', ...libraryView });

    const opened = page.context().waitForEvent('page');
    await page.click('#new-sarv-link', { modifiers: ['Shift'] });
    await (await opened).close();
    expect(await viewState(page)).toMatchObject({ hash: '#library', library: true, create: false });
  });

  it('shows the view again when the hash changes by hand or by history', async () => {
    const page = await library.openLibrary();
    await firstViewShown(page);
    await page.evaluate(() => (location.hash = '#library'));
    await page.waitForFunction(() => !document.getElementById('library-view').hidden);
    await page.goBack();
    await page.waitForFunction(() => !document.getElementById('create-view').hidden);
    expect(await viewState(page)).toEqual({ hash: '', ...newView });
  });
});

describe('library changes from other pages', () => {
  it('a burst of five "changed" messages within 150 ms of each other reloads once, 150 ms after the last', async () => {
    const page = await library.openLibrary({
      beforeLoad: () => {
        // Every library load reads the "articles" store; count those reads and the messages heard.
        window.libraryReads = 0;
        window.messagesHeard = 0;
        const transaction = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
          if (String(stores) === 'articles' && (mode ?? 'readonly') === 'readonly') window.libraryReads += 1;
          return transaction.call(this, stores, mode, ...rest);
        };
        new BroadcastChannel('library').onmessage = () => (window.messagesHeard += 1);
      },
    });
    await firstViewShown(page);
    const other = await library.context.newPage();
    await other.goto(`${library.url}/sarv.svg`);
    await library.pauseClock(page);
    const readsAtStart = await page.evaluate(() => window.libraryReads);

    for (let message = 1; message <= 5; message += 1) {
      await other.evaluate(() => new BroadcastChannel('library').postMessage('changed'));
      await page.waitForFunction((count) => window.messagesHeard === count, message);
      await library.context.clock.runFor(message < 5 ? 140 : 149);
    }
    expect(await page.evaluate(() => window.libraryReads)).toBe(readsAtStart);
    await library.context.clock.runFor(1);
    await page.waitForFunction((count) => window.libraryReads === count, readsAtStart + 1);
    await library.context.clock.runFor(1000);
    expect(await page.evaluate(() => window.libraryReads)).toBe(readsAtStart + 1);
    await other.close();
  });
});
