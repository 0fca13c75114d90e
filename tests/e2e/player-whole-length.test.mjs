// A finished long sarv in the application's player: it starts from its first sections, yet the
// player and the reader's compact player show its whole length from the first frame, and a seek
// far beyond what is loaded plays from there.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { libraryUrl } from '../support/library-app.mjs';
import { seedLibraryExpression, sectionsOf, seededSarv } from '../support/library-seed.mjs';

// 100 sections of a second: an open from the start loads the first 30 s of them.
const parts = Array.from({ length: 100 }, (_, index) => `Line ${index} of the long text.`);
const long = seededSarv({ id: 'whole-length', title: 'Whole length', text: parts.join('\n\n'), parts, status: 'ready' }, sectionsOf(100));

let app;
let library;
let releaseDisplay;

before(async () => {
  releaseDisplay = await holdDisplay();
  app = launchApp();
  const pages = await waitForPages(app.port, pageUrls);
  library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
  await waitForHostBridge(library);
  await library.evaluate(`${seedLibraryExpression([long])}.then(() => (location.hash = '#library', location.reload(), true))`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await waitForHostBridge(library);
  await waitFor(() => library.evaluate(`document.querySelector('#library > article[data-article="whole-length"] .sarv-play') !== null`), {
    what: 'the card',
    timeoutMs: 30000,
  });
});

after(async () => {
  library?.close();
  await app?.stop();
  releaseDisplay?.();
});

test('the player shows the whole length from its first frame, and a seek far beyond the loaded audio plays from there', async () => {
  const first = await library.evaluate(`new Promise((resolve, reject) => {
    const view = document.getElementById('listen-view');
    const timer = setTimeout(() => reject(new Error('the player view did not show')), 20000);
    new MutationObserver((_, observer) => {
      if (view.hidden) return;
      observer.disconnect();
      clearTimeout(timer);
      resolve({
        total: document.getElementById('duration').textContent,
        seekMax: Number(document.getElementById('seek').max),
        loaded: document.getElementById('audio').duration,
      });
    }).observe(view, { attributes: true, attributeFilter: ['hidden'] });
    document.querySelector('#library > article[data-article="whole-length"] .sarv-play').click();
  })`);
  assert.deepEqual(first, { total: '1:40', seekMax: 100, loaded: 30 });

  const seeked = await library.evaluate(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    const seek = document.getElementById('seek');
    const timer = setTimeout(() => reject(new Error('no sound from 90 s: ' + audio.currentTime)), 20000);
    seek.value = '90';
    seek.dispatchEvent(new Event('input'));
    const shownAfterSeek = document.getElementById('elapsed').textContent;
    const check = () => {
      if (audio.paused || audio.currentTime < 90.05) return requestAnimationFrame(check);
      clearTimeout(timer);
      resolve({ shownAfterSeek, from: Math.floor(audio.currentTime), total: document.getElementById('duration').textContent });
    };
    check();
  })`);
  assert.deepEqual(seeked, { shownAfterSeek: '1:30', from: 90, total: '1:40' });

  await library.evaluate(`(document.getElementById('read-listen').click(), true)`);
  const compact = await waitFor(() => library.evaluate(`document.querySelector('#reading-player [data-time]')?.textContent`), { what: 'the compact player' });
  assert.match(compact, /^1:3\d \/ 1:40$/);
  await library.evaluate(`(document.getElementById('audio').pause(), true)`);
});
