// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C in the terminal, a logout) end the application the
// way Quit does: what a page stored just before (local storage, IndexedDB) is on disk at the next
// start, and the status is 0.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { exitWithin, launchApp } from '../support/app.mjs';
import { holdDisplay } from '../support/desktop.mjs';
import { openLibraryPage, waitInPage } from '../support/library-app.mjs';

// Chooses an appearance in the settings as the user does, until the page has bound its select
// and stored the choice.
const chooseDarkAppearance = `(() => {
  const select = document.getElementById('theme');
  if (!select) return false;
  select.value = 'dark';
  select.dispatchEvent(new Event('change'));
  return localStorage.getItem('quillo-theme') === 'dark';
})()`;

// A record in a database of the page's own, stored (its transaction complete) just before the signal.
const storeRecord = `new Promise((resolve, reject) => {
  const opening = indexedDB.open('quillo-signal-check', 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore('kept');
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const db = opening.result;
    const writing = db.transaction('kept', 'readwrite');
    writing.objectStore('kept').put('written before the signal', 'note');
    writing.oncomplete = () => { db.close(); resolve(true); };
    writing.onerror = () => reject(writing.error);
  };
})`;

const readRecord = `new Promise((resolve, reject) => {
  const opening = indexedDB.open('quillo-signal-check', 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore('kept');
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const reading = opening.result.transaction('kept').objectStore('kept').get('note');
    reading.onsuccess = () => { opening.result.close(); resolve(reading.result ?? null); };
    reading.onerror = () => reject(reading.error);
  };
})`;

describe('ending signals', () => {
  let releaseDisplay;
  let app;
  const dataDirs = [];

  before(async () => {
    releaseDisplay = await holdDisplay();
  });

  after(async () => {
    if (app && app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGKILL');
    await app?.stop();
    for (const dir of dataDirs) rmSync(dir, { recursive: true, force: true });
    releaseDisplay?.();
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} right after a setting changed: status 0, and the setting is there at the next start`, async () => {
      const dataDir = mkdtempSync(join(tmpdir(), 'quillo-signal-'));
      dataDirs.push(dataDir);
      app = launchApp({ dataDir });
      const library = await openLibraryPage(app);
      await library.evaluate(storeRecord);
      await waitInPage(library, chooseDarkAppearance, { what: 'the appearance choice stored by the page' });
      app.child.kill(signal);
      library.close();
      // Generous: only an application that ignores the signal takes this long.
      const { code, signal: killedBy } = await exitWithin(app, 60_000);
      assert.deepEqual({ code, killedBy }, { code: 0, killedBy: null });

      app = launchApp({ dataDir });
      const again = await openLibraryPage(app);
      await waitInPage(again, `document.readyState === 'complete'`);
      assert.equal(await again.evaluate(`localStorage.getItem('quillo-theme')`), 'dark');
      assert.equal(await again.evaluate(readRecord), 'written before the signal');
      again.close();
      app.child.kill('SIGKILL');
      await app.exited;
      app = null;
    });
  }
});
