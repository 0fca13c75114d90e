// The shelf's look with more cards than one of its groups holds, in the application's own engine:
// two cards to a row in the library's order, every row as far from the next, with no gap where
// one group of cards ends and the next begins, before and after a card leaves an early group.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { waitForHostBridge } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { openLibraryPage } from '../support/library-app.mjs';
import { seedLibraryExpression, seededSarv } from '../support/library-seed.mjs';

const sarvCount = 103;

// Small sarvs, the newest with the highest number. Every fifth title runs to three lines, so that
// rows differ in height.
const sarvs = Array.from({ length: sarvCount }, (_, index) =>
  seededSarv({
    id: `sarv-${index}`,
    title: index % 5 === 0 ? `Sarv ${index} with a title long enough to wrap onto a second and a third line of its card` : `Sarv ${index}`,
    status: 'ready',
    completed: 1,
    savedCount: 1,
    duration: 60,
    created: index,
  }),
);

// Runs in the page: removes one stored sarv as another page of the origin would, and announces it.
function removeSarv(id) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const transaction = opening.result.transaction('articles', 'readwrite');
      transaction.objectStore('articles').delete(id);
      transaction.oncomplete = () => {
        opening.result.close();
        new BroadcastChannel('library').postMessage('changed');
        resolve(true);
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

// Runs in the page: the shelf's cards in order, and how they lie where the user sees them. The
// engine lays out what is out of view only roughly, so each pair of rows is measured in view.
async function shelfLayout() {
  const cards = [...document.querySelectorAll('#library > article')];
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const round = (value) => Math.round(value * 10) / 10;
  const rowAt = (index) => cards.slice(index, index + 2).map((card) => card.getBoundingClientRect());
  const lefts = new Set();
  const gaps = new Set();
  let unevenRows = 0;
  const unshown = [];
  for (let index = 0; index < cards.length; index += 2) {
    cards[index].scrollIntoView({ block: 'start' });
    await frame();
    const row = rowAt(index);
    const next = rowAt(index + 2);
    row.forEach((box, at) => {
      lefts.add(round(box.left));
      if (box.width === 0 || box.height === 0) unshown.push(cards[index + at].dataset.article);
    });
    // A row's cards start at the same height and are as tall as each other.
    if (row.some((box) => round(box.top) !== round(row[0].top) || round(box.height) !== round(row[0].height))) unevenRows += 1;
    if (next.length > 0) gaps.add(round(next[0].top - row[0].bottom));
  }
  scrollTo(0, 0);
  return {
    ids: cards.map((card) => card.dataset.article),
    unshown,
    lefts: [...lefts],
    unevenRows,
    gaps: [...gaps],
    overflowsSideways: document.scrollingElement.scrollWidth > document.scrollingElement.clientWidth,
  };
}

describe('the shelf of a library larger than a group of cards, in the application', () => {
  let releaseDisplay;
  let app;
  let library;
  const evaluate = (fn, arg) => library.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
  const newestFirst = (count, without = []) =>
    Array.from({ length: count }, (_, index) => `sarv-${count - 1 - index}`).filter((id) => !without.includes(id));

  before(async () => {
    releaseDisplay = await holdDisplay();
    app = launchApp();
    library = await openLibraryPage(app);
    await waitForHostBridge(library);
  });

  after(async () => {
    library?.close();
    await app?.stop();
    releaseDisplay?.();
  });

  test('cards lie two to a row at one spacing throughout, and close up when an early one goes', async () => {
    await library.evaluate(`${seedLibraryExpression(sarvs)}.then(() => new BroadcastChannel('library').postMessage('changed'))`);
    await evaluate(() => (location.hash = '#library'));
    await waitFor(() => evaluate((count) => document.querySelectorAll('#library > article').length === count && !document.getElementById('shelf').hidden, sarvCount), { what: 'every card' });
    // Rows 20 pixels apart, as the shelf's gap sets them in a window this wide.
    const look = (ids) => ({ ids, unshown: [], columns: 2, unevenRows: 0, gaps: [20], overflowsSideways: false });
    const seen = async () => {
      const { lefts, ...layout } = await evaluate(shelfLayout);
      return { ...layout, columns: lefts.length };
    };
    assert.deepEqual(await seen(), look(newestFirst(sarvCount)));

    // A card of the first rows goes: every card after it moves back one place, across groups.
    await evaluate(removeSarv, 'sarv-97');
    await waitFor(() => evaluate((count) => document.querySelectorAll('#library > article').length === count, sarvCount - 1), { what: 'the card gone' });
    assert.deepEqual(await seen(), look(newestFirst(sarvCount, ['sarv-97'])));
  });
});
