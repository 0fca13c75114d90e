// The shelf's reading of a large library in the application's own engine: once the shelf shows
// it, no worker of the library page still holds the memory its read took in. A worker gives that
// memory back only when it ends; one that ends with its page holds up the next page of the same
// renderer process (a reload) until it has given it all back.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { waitForHostBridge } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { openLibraryPage } from '../support/library-app.mjs';

const sarvCount = 200;
const textLength = 100_000;
// Texts and parts of every sarv: what a read of the library passes through a worker's heap.
const libraryBytes = sarvCount * textLength * 2;

// Runs in the page: stores `count` sarvs, each with a long text and its parts, as another page
// of the origin would, and announces the change.
function storeLargeLibrary({ count, length }) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const transaction = database.transaction('articles', 'readwrite');
      const store = transaction.objectStore('articles');
      for (let index = 0; index < count; index += 1) {
        // Each sarv's own text, so that no two records share one string.
        const text = `${index} `.padEnd(length, 'word ');
        const parts = [text.slice(0, length / 2), text.slice(length / 2)];
        store.put({ id: `large-${index}`, title: `Large ${index}`, text, parts, status: 'ready', completed: 2, savedCount: 2, duration: 60, position: 0, created: index });
      }
      transaction.oncomplete = () => {
        database.close();
        new BroadcastChannel('library').postMessage('changed');
        resolve(true);
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

describe("the shelf's reading in the application", () => {
  let releaseDisplay;
  let app;
  let library;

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

  test('once the shelf shows a large library, no worker of the page holds what the read took in', async () => {
    // Every worker of the page, and the workers they start, as they come and go.
    const workers = new Map();
    library.onEvent(({ method, params }) => {
      if (method === 'Target.attachedToTarget') {
        workers.set(params.sessionId, params.targetInfo.url);
        const nested = { autoAttach: true, waitForDebuggerOnStart: false, flatten: true };
        library.send('Target.setAutoAttach', nested, params.sessionId).catch(() => {});
      }
      if (method === 'Target.detachedFromTarget') workers.delete(params.sessionId);
    });
    await library.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });

    await library.evaluate(`(${storeLargeLibrary})(${JSON.stringify({ count: sarvCount, length: textLength })})`);
    await waitFor(() => library.evaluate(`document.querySelectorAll('#library > article').length === ${sarvCount}`), {
      what: 'every card on the shelf',
      timeoutMs: 30000,
    });

    const held = [];
    for (const [sessionId, url] of workers) {
      // A worker that ended meanwhile holds nothing.
      const usage = await library.send('Runtime.getHeapUsage', {}, sessionId).catch(() => null);
      if (usage) held.push({ worker: url.replace(/.*\//, ''), usedBytes: usage.usedSize });
    }
    assert.ok(held.length > 0, 'the shelf worker is there to ask');
    for (const { worker, usedBytes } of held) {
      assert.ok(usedBytes < libraryBytes / 8, `${worker} holds ${usedBytes} bytes of a library of ${libraryBytes}`);
    }
  });
});
