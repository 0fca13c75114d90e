// The shelf and the player in the real application: sarvs stored by another page of the origin
// appear as cards, Play plays them in the library window's web view, the position is stored,
// Save text and Download land in the user's download folder, and Remove goes through the native
// question, answered on the display.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, sleep, startWindowManager, waitFor, xdotool } from '../support/desktop.mjs';
import { seedFromPill } from '../support/library-app.mjs';
import { seededSarv, sectionsOf, storedSarvExpression } from '../support/library-seed.mjs';

const PILL = 'quillo://localhost/index.html';
const LIBRARY = 'quillo://localhost/app.html';

const ready = seededSarv({ id: 'ready-1', title: 'Morning: “the” long read', text: 'Read aloud, word by word.', status: 'ready', parts: ['A.', 'B.', 'C.'], created: 2 }, sectionsOf(3, 10));
const paused = seededSarv({ id: 'paused-1', title: 'Half made', parts: Array(8).fill('P.'), created: 1 }, sectionsOf(3, 0.5));

describe('the library shelf and player in the application', () => {
  let app;
  let library;
  let manager;
  let releaseDisplay;
  let scratch;
  let downloads;

  const inLibrary = (expression) => library.evaluate(expression);
  const click = (selector) => inLibrary(`document.querySelector(${JSON.stringify(selector)}).click()`);
  const cardButton = (id, selector) => `#library > article[data-article="${id}"] ${selector}`;
  const waitInLibrary = (expression, what, timeoutMs = 15000) => waitFor(() => inLibrary(expression), { what, timeoutMs });
  const audio = () => inLibrary(`(() => { const a = document.getElementById('audio'); return { paused: a.paused, time: a.currentTime, source: a.getAttribute('src') }; })()`);
  const storedRecord = (id) => inLibrary(storedSarvExpression(id));
  // The shell says where it saved a download once the file is complete.
  const downloaded = async (name) => {
    await waitFor(() => app.output.stderr.includes(`Saved the download to ${join(downloads, name)}`), { what: `${name} saved` });
    return readFileSync(join(downloads, name));
  };

  before(async () => {
    releaseDisplay = await holdDisplay();
    // The native question is a window of its own: answering it needs a window manager's focus.
    manager = await startWindowManager();
    scratch = mkdtempSync(join(tmpdir(), 'quillo-shelf-'));
    const home = join(scratch, 'home');
    const config = join(scratch, 'config');
    for (const folder of [home, config]) mkdirSync(folder);
    downloads = join(home, 'Downloads here');
    writeFileSync(join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads here"\n');
    app = launchApp({ env: { HOME: home, XDG_CONFIG_HOME: config } });
    const pages = await waitForPages(app.port, [PILL, LIBRARY]);
    library = await PageSession.open(pages.find((page) => page.url === LIBRARY).webSocketDebuggerUrl);
    await seedFromPill(pages, [paused, ready]);
  });

  after(async () => {
    library?.close();
    await app?.stop();
    await manager?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
    releaseDisplay?.();
  });

  test('the stored sarvs appear as cards, and Play opens the player and plays', async () => {
    await waitInLibrary(`document.querySelectorAll('#library > article').length === 2`, 'two cards');
    const shelf = await inLibrary(`[...document.querySelectorAll('#library > article')].map((card) => ({
      id: card.dataset.article,
      row: [...card.querySelector('.row').children].map((item) => item.textContent),
    }))`);
    assert.deepEqual(shelf, [
      { id: 'ready-1', row: ['Play'] },
      { id: 'paused-1', row: ['37% recorded', 'Continue', 'Listen now'] },
    ]);

    await click(cardButton('ready-1', '.sarv-play'));
    await waitInLibrary(`location.hash === '#sarv=ready-1' && !document.getElementById('listen-view').hidden`, 'the player view');
    await waitInLibrary(`document.getElementById('audio').currentTime > 0.2`, 'playback');
    const first = (await audio()).time;
    await sleep(400);
    const later = await audio();
    assert.equal(later.paused, false);
    assert.ok(later.time > first, `the audio's time advanced from ${first} to ${later.time}`);
    assert.equal(await inLibrary(`document.getElementById('playing-title').textContent`), 'Morning: “the” long read');
  });

  test('pausing stores the listening position', async () => {
    await click('#play-toggle');
    await waitInLibrary(`document.getElementById('audio').paused`, 'the pause');
    const { time } = await audio();
    await waitFor(async () => Math.abs(((await storedRecord('ready-1'))?.position ?? -1) - time) < 0.01, { what: 'the stored position' });
  });

  test('Download and Save text land in the download folder under safe names', async () => {
    await waitInLibrary(`!!document.getElementById('download').getAttribute('href')`, 'the download link');
    await click('#download');
    const wav = await downloaded('Morning the long read.wav');
    assert.equal(wav.subarray(0, 4).toString('latin1'), 'RIFF');
    assert.equal(wav.readUInt32LE(40), 3 * 10 * 48000);
    assert.equal(wav.length, 44 + 3 * 10 * 48000);

    await click('#library-link');
    await click(cardButton('ready-1', '.actions button:first-child'));
    const text = await downloaded('Morning the long read.txt');
    assert.equal(text.toString('utf8'), 'Read aloud, word by word.');
  });

  test('switching sarvs never leaves the Download link on the previous sarv’s address', async () => {
    const first = await inLibrary(`document.getElementById('download').getAttribute('href')`);
    assert.match(first, /^blob:/);
    // Every state the link goes through from here, and every address the page revokes.
    await inLibrary(`(() => {
      const link = document.getElementById('download');
      window.revokedUrls = new Set();
      const revoke = URL.revokeObjectURL.bind(URL);
      URL.revokeObjectURL = (url) => (window.revokedUrls.add(url), revoke(url));
      const record = () => ({ href: link.getAttribute('href'), hidden: link.hidden, revoked: window.revokedUrls.has(link.getAttribute('href')) });
      window.linkStates = [];
      new MutationObserver(() => window.linkStates.push(record())).observe(link, { attributes: true });
      window.linkNow = record;
      return true;
    })()`);
    const linkStates = () => inLibrary(`[...window.linkStates.splice(0), window.linkNow()]`);

    // An unfinished sarv has no complete audio: no address at all while it plays.
    await inLibrary(`[...document.querySelectorAll('#library > article[data-article="paused-1"] button')].find((b) => b.textContent === 'Listen now').click()`);
    await waitInLibrary(`location.hash === '#sarv=paused-1' && document.getElementById('audio').currentTime > 0.3`, 'the unfinished sarv playing');
    await sleep(500);
    const unfinished = await linkStates();
    assert.deepEqual(unfinished.filter((state) => state.href !== null || !state.hidden), [], JSON.stringify(unfinished));

    // A complete sarv: the link shows only on a fresh address of its own audio.
    await click('#library-link');
    await click(cardButton('ready-1', '.sarv-play'));
    await waitInLibrary(`location.hash === '#sarv=ready-1' && !document.getElementById('download').hidden`, 'the download link again');
    const complete = await linkStates();
    assert.deepEqual(complete.filter((state) => !state.hidden && (state.revoked || state.href === first || state.href === null)), [], JSON.stringify(complete));
    const last = complete.at(-1);
    assert.match(last.href, /^blob:/);
    assert.notEqual(last.href, first);
    assert.equal(await inLibrary(`document.getElementById('download').download`), 'Morning the long read.wav');

    // Left as the next test expects it: open, paused, seen from the shelf.
    await click('#library-link');
    await click('#now-playing-toggle');
    await waitInLibrary(`document.getElementById('audio').paused`, 'the pause');
  });

  test('another page’s change of one sarv redraws that card alone', async () => {
    const rename = (title) =>
      inLibrary(`new Promise((resolve, reject) => {
        const opening = indexedDB.open('lumaro-reader');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const store = opening.result.transaction('articles', 'readwrite').objectStore('articles');
          const reading = store.get('paused-1');
          reading.onsuccess = () => {
            store.put({ ...reading.result, title: ${JSON.stringify(title)} }).onsuccess = () => {
              opening.result.close();
              // As another page of the origin announces what it stored.
              const channel = new BroadcastChannel('library');
              channel.postMessage('changed');
              channel.close();
              resolve(true);
            };
          };
        };
      })`);
    const heading = (id) => `document.querySelector('#library > article[data-article="${id}"] .line-clamp-2')?.textContent`;
    const cards = () => inLibrary(`[...document.querySelectorAll('#library > article')].map((card) => card.dataset.article)`);
    const shelfBefore = await cards();
    // The first change also brings in what this page stored silently (the open sarv's position).
    await rename('Half made, renamed');
    await waitInLibrary(`${heading('paused-1')} === 'Half made, renamed'`, 'the renamed card');
    await inLibrary(`window.cardsBefore = new Map([...document.querySelectorAll('#library > article')].map((card) => [card.dataset.article, card]))`);
    await rename('Half made');
    await waitInLibrary(`${heading('paused-1')} === 'Half made'`, 'the title back');
    const kept = await inLibrary(`[...document.querySelectorAll('#library > article')].map((card) => [card.dataset.article, window.cardsBefore.get(card.dataset.article) === card])`);
    assert.deepEqual(kept, [
      ['ready-1', true],
      ['paused-1', false],
    ]);
    assert.deepEqual(await cards(), shelfBefore);
  });

  test('Remove asks natively: Escape keeps the sarv, Return removes it and closes the player', async () => {
    const answer = async (key) => {
      const known = new Set((await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).split('\n'));
      await click(cardButton('ready-1', '.sarv-remove'));
      const question = await waitFor(async () => {
        const ids = (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).split('\n');
        return ids.find((id) => id && !known.has(id));
      }, { what: 'the question window' });
      await xdotool('windowactivate', '--sync', question);
      await xdotool('key', '--clearmodifiers', key);
    };

    await click('#now-playing-toggle');
    await waitInLibrary(`!document.getElementById('audio').paused`, 'playback again');

    await answer('Escape');
    await sleep(500);
    assert.ok(await storedRecord('ready-1'), 'declined: still stored');
    assert.equal((await audio()).paused, false);

    await answer('Return');
    await waitInLibrary(`document.querySelectorAll('#library > article').length === 1`, 'one card left');
    assert.equal(await storedRecord('ready-1'), null);
    assert.deepEqual(await audio(), { paused: true, time: 0, source: null });
    assert.equal(await inLibrary(`document.getElementById('player-panel').hidden && document.getElementById('now-playing').hidden`), true);
  });

  test('a reload draws the shelf first from its snapshot, laying out nothing of the page before it, and the library corrects it', async () => {
    const snapshot = () => inLibrary(`JSON.parse(localStorage.getItem('quillo-shelf'))`);
    await waitFor(async () => (await snapshot())?.sarvs?.map((record) => record.id).join() === 'paused-1', { what: 'the snapshot of the shelf left' });
    const [kept] = (await snapshot()).sarvs;
    assert.equal('text' in kept || 'parts' in kept, false, 'the snapshot holds no texts');

    // A snapshot left by an earlier start that still lists a sarv another page removed since.
    const stale = { version: 1, sarvs: [{ ...kept, id: 'gone-1', title: 'Removed meanwhile', created: 5 }, kept] };
    await inLibrary(`localStorage.setItem('quillo-shelf', ${JSON.stringify(JSON.stringify(stale))})`);
    await library.send('Page.enable');
    await library.send('Network.enable');
    const requested = [];
    const stopWatching = library.onEvent(({ method, params }) => {
      if (method === 'Network.requestWillBeSent') requested.push(new URL(params.request.url).pathname);
    });
    // Once parsed, before its module has chosen a view: is the page laid out at all?
    await library.send('Page.addScriptToEvaluateOnNewDocument', {
      source: `window.__cardsSeen = new Set();
        new MutationObserver((changes) => {
          for (const change of changes) for (const node of change.addedNodes) if (node.dataset?.article) window.__cardsSeen.add(node.dataset.article);
        }).observe(document, { childList: true, subtree: true });
        document.addEventListener('readystatechange', () => {
          if (document.readyState === 'interactive') window.__laidOutAtParse = document.body.getClientRects().length > 0;
        });`,
    });
    await library.send('Page.reload');
    await waitInLibrary(`document.readyState === 'complete' && window.__cardsSeen?.has('gone-1') === true && [...document.querySelectorAll('#library > article')].map((card) => card.dataset.article).join() === 'paused-1'`, 'the stale card drawn, then taken away');
    stopWatching();
    // The shelf-first start kept the whole page out of layout until the shelf was chosen.
    assert.equal(await inLibrary('window.__laidOutAtParse'), false);
    assert.equal(await inLibrary(`document.body.getClientRects().length > 0 && !document.getElementById('library-view').hidden`), true);
    // The second head script is fetched once, from its preload ahead of the first.
    const scripts = requested.filter((path) => path === '/theme.js' || path === '/shelf-first.js');
    assert.deepEqual(scripts, ['/shelf-first.js', '/theme.js']);
    await waitFor(async () => (await snapshot())?.sarvs?.map((record) => record.id).join() === 'paused-1', { what: 'the snapshot corrected' });
  });
});
