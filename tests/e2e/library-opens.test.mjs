// Opening sarvs in the application's web view (its engine is older than the page tests' Chromium):
// the audio system is started while the page is idle, the sarv left for another keeps its
// position without holding up the next one's start (and keeps it when the page goes meanwhile),
// a long sarv resumed far in starts from the sections that reach past its position, an open
// from the shelf does not wait for its record to start, one whose audio is not a WAV loads while
// that is checked but never plays, and what a sarv left behind is collected once the next one
// has opened.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { waitForHostBridge } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { openLibraryPage } from '../support/library-app.mjs';
import { seedLibraryExpression, sectionsOf, seededSarv, storedSarvExpression } from '../support/library-seed.mjs';

const leftParts = Array.from({ length: 20 }, (_, index) => `Left ${index}.`);
const left = seededSarv(
  { id: 'left', title: 'Left for another', text: leftParts.join('\n\n'), parts: leftParts, status: 'ready', created: 3 },
  sectionsOf(20),
);
const next = seededSarv({ id: 'next', title: 'Opened next', parts: Array(3).fill('N.'), status: 'ready', created: 2 }, sectionsOf(3));
// 100 s in quarter-second sections, resumed 10 s in: the first 32 sections reach 8 s.
const longParts = Array.from({ length: 400 }, (_, index) => `Section ${index}.`);
const long = seededSarv(
  { id: 'long', title: 'Long', text: longParts.join('\n\n'), parts: longParts, status: 'ready', position: 10, created: 1 },
  sectionsOf(400, 0.25),
);
// 80 s in two-second sections, played from its start: the page reads the first 32, of which the
// first load joins 15 (30 s).
const fromStartParts = Array.from({ length: 40 }, (_, index) => `From the start ${index}.`);
const fromStart = seededSarv(
  { id: 'from-start', title: 'From the start', text: fromStartParts.join('\n\n'), parts: fromStartParts, status: 'ready', created: 4 },
  sectionsOf(40, 2),
);
// A voice service's error page stored as a section: joined behind a WAV header, it would play as noise.
const damaged = seededSarv({ id: 'damaged', title: 'Damaged', parts: ['D.'], status: 'ready', created: 0 }, [
  { index: 0, seconds: 1, body: '<html><body>Service unavailable, please retry later.</body></html>' },
]);

/**
 * Runs in the library page before its modules: counts the asks for the device list and the audio
 * contexts made, keeps the media elements the page makes, notes how many sections each of the
 * page's own reads asks for, counts the sections' samples sliced for joins, and logs the section
 * worker's start and end among the audio element's "playing" events.
 */
function instrumentPage() {
  window.devicesAsked = 0;
  const devices = navigator.mediaDevices;
  if (devices?.enumerateDevices) {
    const enumerate = devices.enumerateDevices.bind(devices);
    devices.enumerateDevices = () => {
      window.devicesAsked += 1;
      return enumerate();
    };
  }
  window.audioContextsMade = 0;
  for (const name of ['AudioContext', 'OfflineAudioContext']) {
    window[name] = class extends window[name] {
      constructor(...args) {
        super(...args);
        window.audioContextsMade += 1;
      }
    };
  }
  window.mediaMade = [];
  const { createElement } = Document.prototype;
  Document.prototype.createElement = function (name, ...rest) {
    const made = createElement.call(this, name, ...rest);
    if (/^(audio|video)$/i.test(name)) {
      window.mediaMade.push(made);
    }
    return made;
  };
  window.samplesSliced = 0;
  window.slicedAtPlaying = [];
  const { slice } = Blob.prototype;
  Blob.prototype.slice = function (...args) {
    if (args[0] === 44) window.samplesSliced += 1;
    return slice.apply(this, args);
  };
  window.sectionReads = [];
  const { getAll } = IDBObjectStore.prototype;
  IDBObjectStore.prototype.getAll = function (...args) {
    if (this.name === 'chunks') window.sectionReads.push(args[1] ?? 'all');
    return getAll.apply(this, args);
  };
  window.openingLog = [];
  window.Worker = class extends window.Worker {
    constructor(url, options) {
      super(url, options);
      this.readsSections = String(url).includes('section-runs');
      if (this.readsSections) window.openingLog.push('section worker started');
    }

    terminate() {
      if (this.readsSections) window.openingLog.push('section worker ended');
      super.terminate();
    }
  };
  document.addEventListener(
    'playing',
    (event) => {
      window.openingLog.push(`playing from ${Math.floor(event.target.currentTime)} s`);
      window.slicedAtPlaying.push(window.samplesSliced);
    },
    true,
  );
  // The view open at each collection the page asks for.
  window.collections = [];
  const { gc } = window;
  if (typeof gc === 'function') {
    window.gc = () => {
      window.collections.push(location.hash);
      gc();
    };
  }
}

let app;
let library;
let releaseDisplay;

const inLibrary = (expression) => library.evaluate(expression);
const waitInLibrary = (expression, what, timeoutMs = 15000) => waitFor(() => inLibrary(expression), { what, timeoutMs });
const cardPlay = (id) => `document.querySelector('#library > article[data-article="${id}"] .sarv-play')`;
const storedPosition = async (id) => (await inLibrary(storedSarvExpression(id))).position;
const storePosition = (id, position) => inLibrary(storedSarvExpression(id, { position }));

/** Waits until the shelf is drawn after a start of the page. */
const shelfShown = () => waitInLibrary(`document.querySelectorAll('#library > article').length === 5`, 'the shelf of five sarvs', 30000);

/**
 * Opens `id` from the shelf, plays it to `at` seconds and leaves it paused there; its stored
 * position is then set to `stored`, so that only a later take of the position can store `at`.
 */
async function leaveOpenAt(id, at, stored) {
  await inLibrary(`(document.getElementById('library-link').click(), ${cardPlay(id)}.click(), true)`);
  await waitInLibrary(`location.hash === '#sarv=${id}' && !document.getElementById('audio').paused && document.getElementById('audio').currentTime > 0.2`, `${id} playing`);
  await inLibrary(`(() => { const audio = document.getElementById('audio'); audio.pause(); audio.currentTime = ${at}; return true; })()`);
  await waitFor(async () => Math.abs((await storedPosition(id)) - at) < 0.01, { what: `the position of ${id} saved after the seek` });
  await storePosition(id, stored);
}

before(async () => {
  releaseDisplay = await holdDisplay();
  app = launchApp();
  library = await openLibraryPage(app);
  await library.evaluate(seedLibraryExpression([left, next, long, damaged, fromStart]));
  await library.send('Page.enable');
  await library.send('Page.addScriptToEvaluateOnNewDocument', { source: `(${instrumentPage})()` });
  await library.send('Page.reload');
  await waitForHostBridge(library);
  await shelfShown();
});

after(async () => {
  library?.close();
  await app?.stop();
  releaseDisplay?.();
});

test('the idle page asks once for the device list, which starts the audio system; it makes no media player and no audio context', async () => {
  await waitInLibrary(`window.devicesAsked > 0`, 'the ask for the device list');
  // Whatever the page leaves for its idle time has run once this runs.
  await inLibrary(`new Promise((resolve) => requestIdleCallback(() => resolve(true)))`);
  const seen = await inLibrary(`({
    asked: window.devicesAsked,
    contexts: window.audioContextsMade,
    made: window.mediaMade.map((made) => ({ connected: made.isConnected, source: made.getAttribute('src'), played: made.played.length, paused: made.paused })),
    pagePlayer: document.getElementById('audio').played.length,
  })`);
  assert.deepEqual(seen, { asked: 1, contexts: 0, made: [], pagePlayer: 0 });
});

test('a sarv left for another stores where it was once the other plays, not before the other’s source is set', async () => {
  await leaveOpenAt('left', 7.5, 0.25);
  const seen = await inLibrary(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      // Issued as the source changes: a write the page had already asked for would be seen.
      const read = () => new Promise((done) => {
        database.transaction('articles').objectStore('articles').get('left').onsuccess = ({ target }) => done(target.result.position);
      });
      let atSource;
      new MutationObserver((changes, observer) => {
        observer.disconnect();
        atSource = read();
      }).observe(audio, { attributes: true, attributeFilter: ['src'] });
      audio.addEventListener('playing', async () => {
        const stored = [];
        for (let tries = 0; tries < 100 && stored.at(-1) !== 7.5; tries++) {
          if (tries > 0) await new Promise((next) => setTimeout(next, 50));
          stored.push(await read());
        }
        database.close();
        resolve({ atSource: await atSource, hash: location.hash, afterPlaying: stored.at(-1) });
      }, { once: true });
      document.getElementById('library-link').click();
      ${cardPlay('next')}.click();
    };
  })`);
  assert.deepEqual(seen, { atSource: 0.25, hash: '#sarv=next', afterPlaying: 7.5 });
});

test('a reload while the next sarv is still starting stores the position of the sarv left for it', async () => {
  await leaveOpenAt('left', 4.5, 0.25);
  // The next sarv's start is held (its metadata never reaches the player), so its audio never gets
  // under way: only the page's going can store the waiting position.
  await inLibrary(`new Promise((resolve) => {
    const audio = document.getElementById('audio');
    audio.addEventListener('loadedmetadata', (event) => event.stopImmediatePropagation(), true);
    new MutationObserver((changes, observer) => (observer.disconnect(), resolve(true))).observe(audio, { attributes: true, attributeFilter: ['src'] });
    document.getElementById('library-link').click();
    ${cardPlay('next')}.click();
  })`);
  await library.send('Page.reload');
  await waitForHostBridge(library);
  await shelfShown();
  assert.equal(await storedPosition('left'), 4.5);
});

test('a reload stores the open sarv’s position', async () => {
  await leaveOpenAt('next', 1.5, 0.25);
  await library.send('Page.reload');
  await waitForHostBridge(library);
  await shelfShown();
  assert.equal(await storedPosition('next'), 1.5);
});

test('a long sarv resumed far in plays from its position, its other sections read by a worker once it plays', async () => {
  await inLibrary(`(window.openingLog.length = 0, window.sectionReads.length = 0, ${cardPlay('long')}.click(), true)`);
  await waitInLibrary(`window.openingLog.includes('section worker ended')`, 'the section worker ended');
  await waitInLibrary(
    `document.getElementById('reading-text').children.length === 400 && !document.getElementById('download').hidden`,
    'every section in the reader and the download',
  );
  const opened = await inLibrary(`(async () => {
    const joined = await (await fetch(document.getElementById('download').href)).arrayBuffer();
    return {
      log: window.openingLog,
      reads: window.sectionReads,
      readerText: [...document.getElementById('reading-text').children].map((span) => span.textContent),
      downloadSamples: new DataView(joined).getUint32(40, true) / 2,
      loaded: document.getElementById('audio').duration,
    };
  })()`);
  // Started at its position, and the worker's reading came after.
  assert.deepEqual(opened.log, ['playing from 10 s', 'section worker started', 'section worker ended']);
  assert.equal(opened.reads[0], 32);
  assert.ok(opened.reads.every((count) => count < 400), `the page read only some sections: ${opened.reads}`);
  assert.deepEqual(opened.readerText, longParts);
  assert.equal(opened.downloadSamples, 400 * 6000);
  assert.equal(opened.loaded, 40, 'the first load reaches 30 s past the position');

  // Near the end of the first load, the player carries on into every section.
  const carried = await inLibrary(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    const timer = setTimeout(() => reject(new Error('no playback past the first load: ' + audio.currentTime + ' of ' + audio.duration)), 20000);
    audio.currentTime = 39;
    const check = () => {
      if (audio.duration === 100 && audio.currentTime > 40.5 && !audio.paused) {
        clearTimeout(timer);
        resolve({ duration: audio.duration });
      } else requestAnimationFrame(check);
    };
    check();
  })`);
  assert.deepEqual(carried, { duration: 100 });
});

test('a long sarv played from its start joins only its first load’s sections before the sound; the rest are readied once it plays', async () => {
  await inLibrary(`(window.samplesSliced = 0, window.slicedAtPlaying.length = 0, document.getElementById('library-link').click(), ${cardPlay('from-start')}.click(), true)`);
  await waitInLibrary(`window.slicedAtPlaying.length > 0 && window.samplesSliced >= 32`, 'the sarv playing and its read sections readied');
  assert.deepEqual(await inLibrary(`window.slicedAtPlaying`), [15]);
});

test('an open from the shelf sets its source and shows its player while another connection holds a write on the records; the reader gets the text once it may read', async () => {
  const seen = await inLibrary(`new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      // A write kept going: every read of the records waits behind it.
      let released = false;
      const records = database.transaction('articles', 'readwrite').objectStore('articles');
      const keepWriting = () => {
        records.get('next').onsuccess = () => released || keepWriting();
      };
      keepWriting();
      const audio = document.getElementById('audio');
      const sourceBefore = audio.getAttribute('src');
      document.getElementById('library-link').click();
      ${cardPlay('left')}.click();
      const started = Date.now();
      const check = () => {
        const shown = audio.getAttribute('src') !== sourceBefore && location.hash === '#sarv=left' && !audio.paused;
        if (!shown && Date.now() - started < 10000) return void setTimeout(check, 20);
        released = true;
        database.close();
        resolve(shown);
      };
      check();
    };
  })`);
  assert.equal(seen, true, 'the source set and the player shown while the records were held');
  await waitInLibrary(
    `[...document.getElementById('reading-text').children].map((span) => span.textContent).join(' ') === ${JSON.stringify(leftParts.join(' '))}`,
    'the opened sarv’s text in the reader',
  );
});

test('an open whose first section is not a WAV loads while that is checked, never plays, and shows the sarv as damaged', async () => {
  const seen = await inLibrary(`new Promise((resolve, reject) => {
    const audio = document.getElementById('audio');
    // The read of the first section's 12-byte header waits until the source is set.
    const { arrayBuffer } = Blob.prototype;
    let release;
    const released = new Promise((done) => (release = done));
    Blob.prototype.arrayBuffer = function () {
      return this.size === 12 ? released.then(() => arrayBuffer.call(this)) : arrayBuffer.call(this);
    };
    let plays = 0;
    audio.addEventListener('play', () => plays++);
    const unset = setTimeout(() => reject(new Error('no source set while the header was being read')), 10000);
    new MutationObserver((changes, observer) => {
      observer.disconnect();
      clearTimeout(unset);
      const whileChecked = { source: audio.getAttribute('src')?.slice(0, 5) };
      release();
      const started = Date.now();
      const check = () => {
        const status = document.getElementById('playback-status');
        if (!status.classList.contains('error') && Date.now() - started < 10000) return void setTimeout(check, 20);
        Blob.prototype.arrayBuffer = arrayBuffer;
        resolve({ whileChecked, plays, source: audio.getAttribute('src'), hash: location.hash, status: status.textContent });
      };
      check();
    }).observe(audio, { attributes: true, attributeFilter: ['src'] });
    document.getElementById('library-link').click();
    ${cardPlay('damaged')}.click();
  })`);
  assert.deepEqual(seen, {
    whileChecked: { source: 'blob:' },
    plays: 0,
    source: null,
    hash: '#sarv=damaged',
    status: "This sarv's audio is damaged and can't be played. Remove it and make it again.",
  });
});

test('once the next open has settled, what the sarv before left on the page is collected', async () => {
  // The long sarv's reader holds a span and a text for each of its 400 sections; they are garbage
  // once another sarv is open, and the engine alone may leave them for many opens. The page asks
  // for a collection once the next one has opened, and that collection takes them.
  await inLibrary(`(document.getElementById('library-link').click(), ${cardPlay('long')}.click(), true)`);
  await waitInLibrary(`document.getElementById('reading-text').children.length === 400 && !document.getElementById('download').hidden`, 'the long sarv open');
  await inLibrary(`(window.collections.length = 0, document.getElementById('library-link').click(), ${cardPlay('next')}.click(), true)`);
  await waitInLibrary(`location.hash === '#sarv=next' && !document.getElementById('download').hidden`, 'the next sarv open');
  await waitInLibrary(`window.collections.includes('#sarv=next')`, 'a collection asked for with the next sarv open');
  const liveNodes = await inLibrary(`(() => {
    let count = 1;
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
    while (walker.nextNode()) count++;
    return count;
  })()`);
  const counted = [];
  await waitFor(
    async () => {
      counted.push((await library.send('Memory.getDOMCounters')).nodes);
      return counted.at(-1) - liveNodes < 400;
    },
    { what: 'the page collected' },
  ).catch((error) => {
    throw new Error(`${error.message}: ${liveNodes} nodes in the document, counted ${counted.slice(0, 3)} … ${counted.at(-1)}`);
  });
});
