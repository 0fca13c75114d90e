// The reader in the application's web view (its engine is older than the page tests' Chromium):
// a stored sarv opened at "#read=" follows the audio with its mark (a long one's too, across the
// player's carry-on into its whole join, and at once when the reader is opened while it plays),
// and the floating player's button stays hidden because the engine has no Document
// Picture-in-Picture. A finished long sarv, started from its first sections, shows its whole
// length in the player and the reader's compact player from the first frame, and a seek far
// beyond what is loaded plays from there.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { seedLibraryExpression, sectionsOf, seededSarv, threeSectionSarv } from '../support/library-seed.mjs';

const libraryUrl = 'quillo://localhost/app.html';
const seeded = threeSectionSarv('reader-e2e');
const sarv = seeded.record;
const { parts } = sarv;
// Long enough to open from its first sections (30 s of them) and carry on into the whole join.
const longParts = Array.from({ length: 40 }, (_, index) => `Line ${index} of the long text, one section of it read at a time.`);
const long = seededSarv({ id: 'long-e2e', title: 'Long', text: longParts.join('\n\n'), parts: longParts, status: 'ready' }, sectionsOf(40));
// 100 sections of a second: an open from the start loads the first 30 s of them.
const wholeParts = Array.from({ length: 100 }, (_, index) => `Line ${index} of the longer text.`);
const whole = seededSarv({ id: 'whole-length', title: 'Whole length', text: wholeParts.join('\n\n'), parts: wholeParts, status: 'ready', created: 0 }, sectionsOf(100));
// Few long sections, every one read at the open: the first load still holds only 30 s of them.
const fewParts = Array.from({ length: 8 }, (_, index) => `Long line ${index}.`);
const few = seededSarv({ id: 'few-long', title: 'Few long', text: fewParts.join('\n\n'), parts: fewParts, status: 'ready', created: 0 }, sectionsOf(8, 10));

let app;
let library;
let releaseDisplay;

before(async () => {
  releaseDisplay = await holdDisplay();
  app = launchApp();
  const pages = await waitForPages(app.port, pageUrls);
  library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
  // A quiet tone per section, so that the element really plays audio.
  await library.evaluate(seedLibraryExpression([seeded, long, whole, few]));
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
        // The reload may not have brought the new page in yet.
        if (!view || !text || view.hidden || text.children.length === 0) return null;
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

test('a long sarv carrying on into its whole join keeps the mark and the scroll position where the listener is', async () => {
  await library.evaluate(`location.hash = '#read=long-e2e'; true`);
  await waitFor(
    () => library.evaluate(`!document.getElementById('reading-view').hidden && document.getElementById('reading-text').children.length === 40 && document.getElementById('audio').duration === 30`),
    { what: 'the long sarv open in the reader with its first 30 s loaded', timeoutMs: 15000 },
  );
  const seen = await library.evaluate(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    const spans = [...document.getElementById('reading-text').children];
    const marked = () => spans.findIndex((span) => span.classList.contains('reading-current'));
    const until = (check, what) => new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error('timed out waiting for ' + what)), 20000);
      const step = () => (check() ? (clearTimeout(timer), done()) : requestAnimationFrame(step));
      step();
    });
    (async () => {
      const toggle = document.querySelector('#reading-player [data-toggle]');
      await until(() => !toggle.disabled, 'the play control');
      toggle.click();
      await until(() => !audio.paused && audio.currentTime > 0.1, 'playback');
      // Close to the end of the first load, as a listener who skipped ahead would be.
      audio.currentTime = 28.5;
      await until(() => marked() === 28, 'the mark on section 28');
      const seen = { before: scrollY, lowest: scrollY, marks: [marked()], durations: [audio.duration] };
      addEventListener('scroll', () => (seen.lowest = Math.min(seen.lowest, scrollY)));
      new MutationObserver(() => seen.marks.push(marked())).observe(document.getElementById('reading-text'), { attributes: true, subtree: true });
      audio.addEventListener('durationchange', () => seen.durations.push(audio.duration));
      await until(() => marked() === 31, 'the mark on section 31, past the swap');
      audio.pause();
      return seen;
    })().then(resolve, reject);
  })`);
  assert.ok(seen.before > 0, `the reader was scrolled down (scrollY ${seen.before})`);
  assert.equal(seen.durations.at(-1), 40, `the player carried on into the whole join: ${JSON.stringify(seen.durations)}`);
  // The end of the first load takes the mark away for a moment (-1); no other section is marked.
  assert.deepEqual([...new Set(seen.marks.filter((index) => index >= 0))], [28, 29, 30, 31], `marks seen: ${JSON.stringify(seen.marks)}`);
  assert.ok(seen.lowest >= seen.before, `scrolled up to ${seen.lowest} from ${seen.before}`);
});

test('the reader opened while the sarv plays shows the spoken part at once, not the top of the text', async () => {
  await library.evaluate(`location.hash = '#sarv=long-e2e'; true`);
  await waitFor(() => library.evaluate(`!document.getElementById('listen-view').hidden`), { what: 'the player view', timeoutMs: 15000 });
  const shown = await library.evaluate(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    const timer = setTimeout(() => reject(new Error('the sarv did not play on from 36 s')), 20000);
    audio.currentTime = 36.2;
    audio.play();
    const check = () => {
      if (audio.paused || audio.currentTime < 36.3 || audio.currentTime > 36.8) return requestAnimationFrame(check);
      clearTimeout(timer);
      scrollTo(0, 0);
      // As the player's own link does; the view is shown by the time the click returns.
      document.getElementById('read-listen').click();
      const mark = document.querySelector('#reading-text .reading-current');
      const box = mark?.getBoundingClientRect();
      const band = { top: 12, bottom: Math.min(innerHeight, document.getElementById('reading-player').getBoundingClientRect().top) - 12 };
      // Within a pixel: the scroll lands on whole pixels, the layout does not.
      const inBand = Boolean(box) && box.top >= band.top - 1 && box.bottom <= band.bottom + 1;
      resolve({ view: !document.getElementById('reading-view').hidden, marked: mark?.textContent ?? null, inBand: inBand || JSON.stringify({ box, band }), scrolled: scrollY > 0 });
      audio.pause();
    };
    check();
  })`);
  assert.deepEqual(shown, { view: true, marked: longParts[36], inBand: true, scrolled: true });
});

/** What the player shows in the frame that first shows it, after a Play on the card of sarv `id`. */
async function firstPlayerFrame(id) {
  await library.evaluate(`(location.hash = '#library', true)`);
  await waitFor(() => library.evaluate(`!document.getElementById('library-view').hidden && Boolean(document.querySelector('#library > article[data-article="${id}"] .sarv-play'))`), {
    what: 'the card on the shelf',
    timeoutMs: 15000,
  });
  return library.evaluate(`new Promise((resolve, reject) => {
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
    document.querySelector('#library > article[data-article="${id}"] .sarv-play').click();
  })`);
}

test('a finished sarv shows its whole length from the first frame, and a seek far beyond the loaded audio plays from there', async () => {
  assert.deepEqual(await firstPlayerFrame('few-long'), { total: '1:20', seekMax: 80, loaded: 30 });
  assert.deepEqual(await firstPlayerFrame('whole-length'), { total: '1:40', seekMax: 100, loaded: 30 });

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
  // Only the last sections were read for the seek: what sounds from 90 s is section 90 itself.
  assert.equal(await library.evaluate(`(${sameSamplesAt})(90, 90)`), true);

  await library.evaluate(`(document.getElementById('read-listen').click(), true)`);
  const compact = await waitFor(() => library.evaluate(`document.querySelector('#reading-player [data-time]')?.textContent`), { what: 'the compact player' });
  assert.match(compact, /^1:3\d \/ 1:40$/);
  await library.evaluate(`(document.getElementById('audio').pause(), true)`);

  // Opened again after another sarv, it resumes past its middle from its last sections alone.
  await firstPlayerFrame('few-long');
  await library.evaluate(`(document.getElementById('audio').pause(), true)`);
  await firstPlayerFrame('whole-length');
  const resumedAt = await waitFor(
    () => library.evaluate(`(() => { const audio = document.getElementById('audio'); return !audio.paused && audio.currentTime > 90 ? Math.ceil(audio.currentTime) : null; })()`),
    { what: 'playback resumed past 90 s', timeoutMs: 20000 },
  );
  assert.equal(await library.evaluate(`(${sameSamplesAt})(${resumedAt}, ${resumedAt})`), true);
  await library.evaluate(`(document.getElementById('audio').pause(), true)`);
});

/**
 * Runs in the library page: whether the playing source holds, at `seconds`, the first samples of
 * stored section `index` of "whole-length" (sections of a second, each its own tone).
 */
function sameSamplesAt(seconds, index) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const request = opening.result.transaction('chunks').objectStore('chunks').get(['whole-length', index]);
      request.onerror = () => reject(request.error);
      request.onsuccess = async () => {
        opening.result.close();
        const stored = new Uint8Array(await request.result.blob.arrayBuffer()).subarray(44, 44 + 4800);
        const source = new Uint8Array(await (await fetch(document.getElementById('audio').src)).arrayBuffer());
        const heard = source.subarray(44 + seconds * 48000, 44 + seconds * 48000 + 4800);
        resolve(heard.length === stored.length && heard.every((byte, at) => byte === stored[at]));
      };
    };
  });
}
