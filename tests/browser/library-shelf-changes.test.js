// How the built library page (app.html) takes in a change of its library: another page's change
// reaches the page's thread as the changed records alone, a Remove made on the page reads nothing
// back, and in either case the cards of the sarvs that did not change stay as they were drawn.
import { describe, expect, it } from 'vitest';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { useLibraryBrowser } from './library-setup.mjs';

const library = useLibraryBrowser();

const shelfTitles = (page) => page.locator('#library > article h3').allTextContents();
const card = (page, title) => page.locator('#library > article', { has: page.locator('h3', { hasText: title }) });

/**
 * Runs in the page before its modules: counts the requests to the shelf worker, its answers and
 * the sarv records they carry into the page (`window.shelfTraffic`), and, while `holdAnswers()`
 * is on, keeps its answers back until `releaseAnswers()`.
 */
function watchShelfWorker() {
  window.shelfTraffic = { requests: 0, answers: 0, records: 0 };
  const held = [];
  let holding = false;
  window.holdAnswers = () => {
    holding = true;
  };
  window.heldAnswers = () => held.length;
  window.releaseAnswers = () => {
    holding = false;
    for (const deliver of held.splice(0)) deliver();
  };
  const recordsIn = (data) => (data?.sarvs?.length ?? 0) + (data?.changes?.changed?.length ?? 0);
  window.Worker = class extends window.Worker {
    constructor(url, options) {
      super(url, options);
      this.isShelf = String(url).includes('shelf');
    }

    postMessage(...args) {
      if (this.isShelf) window.shelfTraffic.requests += 1;
      super.postMessage(...args);
    }

    addEventListener(type, listener, options) {
      if (!this.isShelf || type !== 'message') return super.addEventListener(type, listener, options);
      return super.addEventListener(
        type,
        (event) => {
          const deliver = () => {
            window.shelfTraffic.answers += 1;
            window.shelfTraffic.records += recordsIn(event.data);
            listener.call(this, event);
          };
          if (holding) held.push(deliver);
          else deliver();
        },
        options,
      );
    }
  };
}

/** Runs in a page of the origin: changes the stored library as another page would, and says so. */
function changeLibraryInPage({ retitle, remove, add }) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onsuccess = () => {
      const transaction = opening.result.transaction(['articles', 'chunks'], 'readwrite');
      const articles = transaction.objectStore('articles');
      if (retitle) articles.get(retitle.id).onsuccess = (event) => articles.put({ ...event.target.result, title: retitle.title });
      if (remove) {
        articles.delete(remove);
        transaction.objectStore('chunks').delete(IDBKeyRange.bound([remove, 0], [remove, Infinity]));
      }
      if (add) articles.put(add);
      transaction.oncomplete = () => {
        opening.result.close();
        new BroadcastChannel('library').postMessage('changed');
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

/** Marks every card drawn so far, to tell later which ones were drawn anew. */
const markCards = (page) =>
  page.evaluate(() => {
    for (const drawn of document.querySelectorAll('#library > article')) drawn.dataset.before = drawn.dataset.article;
  });
const cardsKept = (page) => page.evaluate(() => [...document.querySelectorAll('#library > article')].map((drawn) => drawn.dataset.before ?? null));
/** The shelf's cards as markup, without the marks above. */
const shelfMarkup = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#library > article')].map((drawn) => {
      const copy = drawn.cloneNode(true);
      delete copy.dataset.before;
      return copy.outerHTML;
    }),
  );

const sarvs = Array.from({ length: 8 }, (_, index) =>
  seededSarv({ id: `s${index}`, title: `Sarv ${index}`, status: index === 3 ? 'paused' : 'ready', created: 100 - index }, sectionsOf(1, 0.5)),
);
const titles = sarvs.map(({ record }) => record.title);

describe('library page shelf changes', () => {
  it("takes in only the records another page changed, redraws only their cards, and ends as a fresh start's shelf", async () => {
    await library.seed(...sarvs);
    const page = await library.openLibrary({ hash: '#library', beforeLoad: watchShelfWorker });
    await expect.poll(() => shelfTitles(page)).toEqual(titles);
    await expect.poll(() => page.evaluate(() => window.shelfTraffic.records)).toBe(sarvs.length);
    await markCards(page);

    const added = seededSarv({ id: 'new', title: 'Made elsewhere', status: 'ready', created: 200 }, sectionsOf(1, 0.5)).record;
    const other = await library.context.newPage();
    await other.goto(`${library.url}/sarv.svg`);
    await other.evaluate(changeLibraryInPage, { retitle: { id: 's2', title: 'Retitled elsewhere' }, remove: 's5', add: added });
    await other.close();
    const expected = ['Made elsewhere', 'Sarv 0', 'Sarv 1', 'Retitled elsewhere', 'Sarv 3', 'Sarv 4', 'Sarv 6', 'Sarv 7'];
    await expect.poll(() => shelfTitles(page)).toEqual(expected);

    expect(await page.evaluate(() => window.shelfTraffic.records)).toBe(sarvs.length + 2);
    expect(await cardsKept(page)).toEqual([null, 's0', 's1', null, 's3', 's4', 's6', 's7']);

    // A page that starts now reads the whole library: its shelf is the same, card for card.
    const fresh = await library.openLibrary({ hash: '#library' });
    await expect.poll(() => shelfTitles(fresh)).toEqual(expected);
    await fresh.evaluate(() => localStorage.removeItem('quillo-shelf'));
    await fresh.reload();
    await expect.poll(() => shelfTitles(fresh)).toEqual(expected);
    expect(await shelfMarkup(page)).toEqual(await shelfMarkup(fresh));
  });

  it('a Remove takes the card away without reading the library back, even with a read under way', async () => {
    await library.seed(...sarvs);
    const page = await library.openLibrary({ hash: '#library', answers: { ask: true }, beforeLoad: watchShelfWorker });
    await expect.poll(() => shelfTitles(page)).toEqual(titles);
    await expect.poll(() => page.evaluate(() => window.shelfTraffic.requests)).toBe(1);
    await markCards(page);

    await card(page, 'Sarv 4').getByRole('button', { name: 'Remove' }).click();
    await expect.poll(() => shelfTitles(page)).toEqual(titles.filter((title) => title !== 'Sarv 4'));
    expect(await page.evaluate(() => window.shelfTraffic.requests)).toBe(1);
    expect(await cardsKept(page)).toEqual(['s0', 's1', 's2', 's3', 's5', 's6', 's7']);

    // Another page's change is being read when the Remove lands: the answer, read before the
    // removal, must not bring the card back.
    await page.evaluate(() => window.holdAnswers());
    await page.evaluate(() => new BroadcastChannel('library').postMessage('changed'));
    await expect.poll(() => page.evaluate(() => window.heldAnswers())).toBe(1);
    await card(page, 'Sarv 6').getByRole('button', { name: 'Remove' }).click();
    const left = ['Sarv 0', 'Sarv 1', 'Sarv 2', 'Sarv 3', 'Sarv 5', 'Sarv 7'];
    await expect.poll(() => shelfTitles(page)).toEqual(left);
    await page.evaluate(() => window.releaseAnswers());
    // Once every request has had its answer, the page has nothing more to take in.
    await expect.poll(() => page.evaluate(() => window.shelfTraffic.answers === window.shelfTraffic.requests)).toBe(true);
    expect(await shelfTitles(page)).toEqual(left);
    expect(await cardsKept(page)).toEqual(['s0', 's1', 's2', 's3', 's5', 's7']);
  });
});
