// The shelf's snapshot, which the next start draws its first view from, keeps a change made just
// before the application ends: a sarv removed a moment before an ending signal does not show
// again at the next start. The page writes the snapshot a moment after a change; the shell hides
// the pages on its way out, and the page stores what it kept back.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { exitWithin, launchApp } from '../support/app.mjs';
import { waitForHostBridge } from '../support/cdp.mjs';
import { holdDisplay } from '../support/desktop.mjs';
import { openLibraryPage, waitInPage } from '../support/library-app.mjs';
import { seedLibraryExpression, seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { localStorageItemOnDisk } from '../support/local-storage-file.mjs';
import { shelfSnapshotKey, snapshotWriteDelay } from '../../web/library/shelf/shelf-snapshot.js';

const kept = seededSarv({ id: 'kept-1', title: 'Kept', status: 'ready', created: 1 }, sectionsOf(1));
const gone = seededSarv({ id: 'gone-1', title: 'Removed “just before”', status: 'ready', created: 2 }, sectionsOf(1));

const snapshotIds = (text) => JSON.parse(text ?? 'null')?.sarvs.map((record) => record.id).join() ?? null;
const snapshotInPage = `localStorage.getItem(${JSON.stringify(shelfSnapshotKey)})`;
const cardIds = `[...document.querySelectorAll('#library > article')].map((card) => card.dataset.article).join()`;

/** Holds every write of the snapshot from now on, as when the signal comes within the moment after a change. */
const holdSnapshotWrites = `(() => {
  const realSet = window.setTimeout.bind(window);
  let nextId = 1e9;
  window.heldSnapshotWrites = 0;
  window.setTimeout = (callback, ms, ...args) => {
    if (ms !== ${snapshotWriteDelay}) return realSet(callback, ms, ...args);
    window.heldSnapshotWrites += 1;
    return nextId++;
  };
  return true;
})()`;

/** Another page's Remove: the sarv and its sections deleted, and the library's pages told. */
const removeGone = `new Promise((resolve, reject) => {
  const opening = indexedDB.open('lumaro-reader');
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const db = opening.result;
    const removing = db.transaction(['articles', 'chunks'], 'readwrite');
    removing.objectStore('articles').delete('gone-1');
    removing.objectStore('chunks').delete(IDBKeyRange.bound(['gone-1', -Infinity], ['gone-1', Infinity]));
    removing.oncomplete = () => {
      db.close();
      new BroadcastChannel('library').postMessage('changed');
      resolve(true);
    };
    removing.onerror = () => reject(removing.error);
  };
})`;

let releaseDisplay;
let app;
let dataDir;

before(async () => {
  releaseDisplay = await holdDisplay();
  dataDir = mkdtempSync(join(tmpdir(), 'quillo-snapshot-'));
});

after(async () => {
  if (app && app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGKILL');
  await app?.stop();
  rmSync(dataDir, { recursive: true, force: true });
  releaseDisplay?.();
});

test('a sarv removed a moment before SIGTERM is gone from the snapshot the next start draws', async () => {
  app = launchApp({ dataDir });
  const library = await openLibraryPage(app);
  await waitForHostBridge(library);
  await library.evaluate(`${seedLibraryExpression([kept, gone])}.then(() => new BroadcastChannel('library').postMessage('changed'))`);
  await waitInPage(library, `(${snapshotIds})(${snapshotInPage}) === 'gone-1,kept-1'`, { what: 'the snapshot of both sarvs' });

  await library.evaluate(holdSnapshotWrites);
  await library.evaluate(removeGone);
  await waitInPage(library, `${cardIds} === 'kept-1' && window.heldSnapshotWrites > 0`, { what: 'the shelf without the removed sarv' });
  assert.equal(snapshotIds(await library.evaluate(snapshotInPage)), 'gone-1,kept-1', 'the change is kept back');

  app.child.kill('SIGTERM');
  library.close();
  // Generous: only an application that ignores the signal takes this long.
  const { code, signal } = await exitWithin(app, 60_000);
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
  assert.equal(snapshotIds(localStorageItemOnDisk(dataDir, 'quillo://localhost', shelfSnapshotKey)), 'kept-1');
});
