// The reader in the application's web view (its engine is older than the page tests' Chromium):
// a stored sarv opened at "#read=" follows the audio with its mark, and the floating player's
// button stays hidden because the engine has no Document Picture-in-Picture.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { seedLibraryExpression, threeSectionSarv } from '../support/library-seed.mjs';

const libraryUrl = 'quillo://localhost/app.html';
const seeded = threeSectionSarv('reader-e2e');
const sarv = seeded.record;
const { parts } = sarv;

let app;
let library;
let releaseDisplay;

before(async () => {
  releaseDisplay = await holdDisplay();
  app = launchApp();
  const pages = await waitForPages(app.port, pageUrls);
  library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
  // A quiet tone per section, so that the element really plays audio.
  await library.evaluate(seedLibraryExpression([seeded]));
  // Start-up routes from the address: the reader opens the stored sarv.
  await library.evaluate(`location.hash = '#read=${sarv.id}'; location.reload(); true`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await waitForHostBridge(library);
});

after(async () => {
  library?.close();
  await app?.stop();
  releaseDisplay?.();
});

test('a stored sarv opened in the reader marks the section being played and moves the mark with the audio', async () => {
  const shown = await waitFor(
    () =>
      library.evaluate(`(() => {
        const view = document.getElementById('reading-view');
        const text = document.getElementById('reading-text');
        if (view.hidden || text.children.length === 0) return null;
        return {
          title: document.getElementById('reading-title').textContent,
          text: text.textContent,
          sections: [...text.children].map((span) => span.textContent),
          originals: [...document.querySelectorAll('[data-original]')].map((link) => ({ hidden: link.hidden, href: link.getAttribute('href') })),
          player: document.querySelectorAll('#reading-player .compact-sarv-player').length,
        };
      })()`),
    { what: 'the reader showing the stored sarv', timeoutMs: 15000 },
  );
  assert.deepEqual(shown.sections, parts);
  assert.equal(shown.text, sarv.text);
  assert.equal(shown.title, sarv.title);
  assert.equal(shown.player, 1);
  assert.deepEqual(shown.originals, shown.originals.map(() => ({ hidden: false, href: 'https://example.org/article?id=7' })));

  // Play through the compact player and record every mark the page shows, frame by frame.
  const followed = await library.evaluate(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    const seen = [];
    const watch = () => {
      const text = document.querySelector('#reading-text .reading-current')?.textContent ?? null;
      if (seen.at(-1)?.text !== text) seen.push({ text, at: Number(audio.currentTime.toFixed(2)) });
      if (audio.ended) resolve({ seen, playedTo: audio.currentTime });
      else requestAnimationFrame(watch);
    };
    setTimeout(() => reject(new Error('the audio did not end: ' + JSON.stringify(seen))), 15000);
    const toggle = document.querySelector('#reading-player [data-toggle]');
    const ready = () => (toggle.disabled ? setTimeout(ready, 20) : (toggle.click(), watch()));
    ready();
  })`);
  const marks = followed.seen.map((entry) => entry.text).filter((text) => text !== null);
  assert.deepEqual(marks, parts, `marks seen: ${JSON.stringify(followed.seen)}`);
  for (const [index, entry] of followed.seen.filter((seen) => seen.text !== null).entries()) {
    assert.ok(entry.at >= index && entry.at < index + 1.05, `section ${index} marked at ${entry.at} s`);
  }
  assert.equal(followed.seen.at(-1).text, null, 'the mark is taken away at the end');
});

test('the floating player button stays hidden: the engine has no Document Picture-in-Picture', async () => {
  const floating = await library.evaluate(`({
    hidden: document.getElementById('float-player').hidden,
    rendered: document.getElementById('float-player').getClientRects().length > 0,
    engineHasIt: 'documentPictureInPicture' in window,
  })`);
  assert.deepEqual(floating, { hidden: true, rendered: false, engineHasIt: false });
});
