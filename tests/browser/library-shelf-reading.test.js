// How the built library page (app.html) reads its shelf: the cards come from records without the
// texts, read off the page's thread, and from a snapshot of an earlier start until that read is
// in; whatever needs a sarv's text reads its whole record.
import { describe, expect, it } from 'vitest';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

const shelfTitles = (page) => page.locator('#library > article h3').allTextContents();
const card = (page, title) => page.locator('#library > article', { has: page.locator('h3', { hasText: title }) });

/**
 * Runs in the page before its modules: records the library reads made on the page's own thread,
 * and, with `hold`, keeps the shelf worker's requests back until `releaseShelf()`.
 */
function watchReads({ hold }) {
  window.pageReads = [];
  for (const name of ['get', 'getAll']) {
    const read = IDBObjectStore.prototype[name];
    IDBObjectStore.prototype[name] = function (...args) {
      if (this.name === 'articles') window.pageReads.push(name === 'get' ? `get ${args[0]}` : 'getAll');
      return read.apply(this, args);
    };
  }
  const held = [];
  let holding = hold;
  window.releaseShelf = () => {
    holding = false;
    for (const send of held.splice(0)) send();
  };
  window.Worker = class extends window.Worker {
    constructor(url, options) {
      super(url, options);
      this.isShelf = String(url).includes('shelf');
    }

    postMessage(...args) {
      if (holding && this.isShelf) held.push(() => super.postMessage(...args));
      else super.postMessage(...args);
    }
  };
}

/**
 * Runs in the page before its scripts: notes whether the composer of the markup is shown once the
 * document is parsed and styled, from when the engine may paint it and the page's module has yet
 * to run.
 */
function watchParsed() {
  const look = () => {
    const body = getComputedStyle(document.body);
    const shown = body.display !== 'none' && body.visibility !== 'hidden';
    window.atParse = { composer: shown && !document.getElementById('create-view').hidden };
  };
  document.addEventListener('readystatechange', () => {
    if (document.readyState !== 'interactive') return;
    const sheet = document.querySelector('link[rel=stylesheet]');
    if (sheet.sheet) look();
    else sheet.addEventListener('load', look);
  });
}

const openWatched = (hash, hold = false) => library.openLibrary({ hash, beforeLoad: watchReads, beforeLoadArg: { hold } });

/** Removes a sarv straight from the database, from a page of the origin that announces nothing. */
async function removeStored(id) {
  const page = await library.context.newPage();
  await page.goto(`${library.url}/sarv.svg`);
  await page.evaluate(
    (id) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open('lumaro-reader');
        opening.onsuccess = () => {
          const transaction = opening.result.transaction(['articles', 'chunks'], 'readwrite');
          transaction.objectStore('articles').delete(id);
          transaction.objectStore('chunks').delete(IDBKeyRange.bound([id, 0], [id, Infinity]));
          transaction.oncomplete = () => {
            opening.result.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    id,
  );
  await page.close();
}

/** Waits until the page has kept a snapshot of its shelf that names these titles in order. */
const snapshotKept = (page, titles) =>
  expect
    .poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('quillo-shelf') ?? 'null')?.sarvs.map((sarv) => sarv.title) ?? null))
    .toEqual(titles);

describe('library page shelf reading', () => {
  it('reads no text on the page to draw the shelf or redraw it; Save text and the reader read the whole record', async () => {
    const parts = ['The first part is long enough.', 'The second part follows it.'];
    await library.seed(
      seededSarv({ id: 'whole', title: 'With its text', text: parts.join(' '), parts, status: 'ready', created: 2 }, sectionsOf(2, 0.5)),
      seededSarv({ id: 'other', title: 'Another', status: 'ready', created: 1 }, sectionsOf(1, 0.5)),
    );
    const page = await openWatched('#library');
    await expect.poll(() => shelfTitles(page)).toEqual(['With its text', 'Another']);

    // Another page's change: the reload reads off the page's thread too.
    await removeStored('other');
    await page.evaluate(() => new BroadcastChannel('library').postMessage('changed'));
    await expect.poll(() => shelfTitles(page)).toEqual(['With its text']);
    expect(await page.evaluate(() => window.pageReads)).toEqual([]);

    const [text] = await Promise.all([page.waitForEvent('download'), card(page, 'With its text').getByRole('button', { name: 'Save text' }).click()]);
    const chunks = [];
    for await (const chunk of await text.createReadStream()) chunks.push(chunk);
    expect(Buffer.concat(chunks).toString('utf8')).toBe(parts.join(' '));

    await card(page, 'With its text').getByRole('button', { name: 'Play', exact: true }).click();
    await page.locator('#read-listen').click();
    await expect.poll(() => page.locator('#reading-text').textContent()).toBe(parts.join(' '));
    expect(new Set(await page.evaluate(() => window.pageReads))).toEqual(new Set(['get whole']));
  });

  it('starts from the snapshot of an earlier start, then shows what another page changed meanwhile, drawing only that', async () => {
    await library.seed(
      seededSarv({ id: 'kept', title: 'Kept', status: 'ready', created: 2 }, sectionsOf(1, 0.5)),
      seededSarv({ id: 'removed', title: 'Removed meanwhile', status: 'ready', created: 1 }, sectionsOf(1, 0.5)),
    );
    const earlier = await library.openLibrary({ hash: '#library' });
    await expect.poll(() => shelfTitles(earlier)).toEqual(['Kept', 'Removed meanwhile']);
    await snapshotKept(earlier, ['Kept', 'Removed meanwhile']);
    await earlier.close();
    await removeStored('removed');
    await library.seed(seededSarv({ id: 'added', title: 'Added meanwhile', status: 'ready', created: 3 }, sectionsOf(1, 0.5)));

    const page = await openWatched('#library', true);
    await expect.poll(() => shelfTitles(page)).toEqual(['Kept', 'Removed meanwhile']);
    expect(await page.evaluate(() => document.getElementById('library-view').hidden)).toBe(false);
    await page.evaluate(() => {
      for (const drawn of document.querySelectorAll('#library > article')) drawn.dataset.fromSnapshot = '';
    });
    // A card of the snapshot whose sarv is gone opens nothing.
    await card(page, 'Removed meanwhile').getByRole('button', { name: 'Play', exact: true }).click();
    await expect.poll(() => page.evaluate(() => window.pageReads)).toEqual(['get removed']);
    expect(await page.evaluate(() => [location.hash, document.getElementById('listen-view').hidden])).toEqual(['#library', true]);

    await page.evaluate(() => window.releaseShelf());
    await expect.poll(() => shelfTitles(page)).toEqual(['Added meanwhile', 'Kept']);
    expect(await page.evaluate(() => [...document.querySelectorAll('#library > article')].map((drawn) => 'fromSnapshot' in drawn.dataset))).toEqual([false, true]);
    await snapshotKept(page, ['Added meanwhile', 'Kept']);
  });

  it('draws nothing of the page before a start that shows the shelf has chosen its view; other starts show the markup at once', async () => {
    await library.seed(seededSarv({ id: 'kept', title: 'Kept', status: 'ready' }, sectionsOf(1, 0.5)));
    const earlier = await library.openLibrary({ hash: '#library' });
    await snapshotKept(earlier, ['Kept']);
    await earlier.close();
    const viewOf = (page) =>
      page.evaluate(() => {
        const body = getComputedStyle(document.body);
        return {
          shown: body.display !== 'none' && body.visibility !== 'hidden',
          library: !document.getElementById('library-view').hidden,
          composer: !document.getElementById('create-view').hidden,
        };
      });
    for (const { hash, atParse, view } of [
      { hash: '', atParse: { composer: false }, view: { shown: true, library: true, composer: false } },
      { hash: '#library', atParse: { composer: false }, view: { shown: true, library: true, composer: false } },
      { hash: '#new', atParse: { composer: true }, view: { shown: true, library: false, composer: true } },
    ]) {
      const page = await library.openLibrary({ hash, beforeLoad: watchParsed });
      await expect.poll(() => shelfTitles(page)).toEqual(['Kept']);
      expect(await page.evaluate(() => window.atParse), hash).toEqual(atParse);
      await expect.poll(() => viewOf(page), hash).toEqual(view);
      await page.close();
    }

    // Without a snapshot of sarvs (a first start), the composer of the markup shows at once.
    const page = await library.openLibrary({ beforeLoad: [() => localStorage.removeItem('quillo-shelf'), watchParsed] });
    expect(await page.evaluate(() => window.atParse)).toEqual({ composer: true });
    await expect.poll(() => viewOf(page)).toEqual({ shown: true, library: true, composer: false });
  });

  it('chooses the view again when the library turned out not empty against the snapshot', async () => {
    const earlier = await library.openLibrary();
    await expect.poll(() => earlier.evaluate(() => document.getElementById('create-view').hidden)).toBe(false);
    await snapshotKept(earlier, []);
    await earlier.close();
    await library.seed(seededSarv({ id: 'new', title: 'Made elsewhere', status: 'ready' }, sectionsOf(1, 0.5)));

    const page = await library.openLibrary();
    await expect.poll(() => shelfTitles(page)).toEqual(['Made elsewhere']);
    await expect.poll(() => page.evaluate(() => document.getElementById('library-view').hidden)).toBe(false);
  });
});
