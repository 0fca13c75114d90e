// The pill page and the library window on one library in the application: a sarv that the pill
// records shows as being recorded on its card, with no second recorder offered, until the pill's
// run ends; a Remove in the library window while the pill records it holds, and the pill stops its
// run at its next section. In the library window alone: a card shows its stored position's label
// once its sarv is left for another, and a run starts with the messages of earlier runs cleared.
// The voice's requests are held in the page where a step must come between two sections.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startModelHub } from '../fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, sleep, startWindowManager, waitFor, xdotool } from '../support/desktop.mjs';
import { deliverHostEvent, libraryUrl, seedFromPill } from '../support/library-app.mjs';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { prepareMakingPage, storedSarvsInPage, twoSections } from '../support/making-page.mjs';
import { waitForPillMode, watchPill } from '../support/pill-watch.mjs';

const pillUrl = pageUrls[0];
// Eight sentences of about sixty characters: a short first section and several more.
const capture = Array.from({ length: 24 }, (_, index) => `Sentence ${index + 1} of the capture goes on for a little while here.`).join(' ');

/**
 * Holds the page's requests for speech beyond the first `allowed`: each waits in the page until
 * `releaseVoice` lets it go. The engine posts them on its worker one at a time.
 */
const holdVoiceAfter = (allowed) => `(() => {
  const post = Worker.prototype.__realPost ?? Worker.prototype.postMessage;
  Worker.prototype.__realPost = post;
  window.__voiceAllowed = ${allowed};
  window.__voiceHeld = [];
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.type !== 'generate') return post.call(this, message, ...rest);
    if (window.__voiceAllowed > 0) {
      window.__voiceAllowed -= 1;
      return post.call(this, message, ...rest);
    }
    window.__voiceHeld.push(() => post.call(this, message, ...rest));
  };
  return true;
})()`;
const releaseVoice = `(() => {
  window.__voiceAllowed = Infinity;
  for (const send of window.__voiceHeld.splice(0)) send();
  return true;
})()`;

describe('the pill page and the library window on one library', () => {
  let releaseDisplay;
  let manager;
  let hub;
  let app;
  let pages;
  let library;
  let pill;

  const inLibrary = (expression) => library.evaluate(expression);
  const inPill = (expression) => pill.evaluate(expression);
  const waitInLibrary = (expression, what, timeoutMs = 30000) => waitFor(() => inLibrary(expression), { what, timeoutMs });
  const storedSarvs = () => inLibrary(`(${storedSarvsInPage})()`);
  const card = (id) => `document.querySelector('#library > article[data-article="${id}"]')`;
  /** The card's state row and actions as their texts, with whether each button may be pressed. */
  const cardShows = (id) =>
    inLibrary(`(() => {
      const card = ${card(id)};
      if (!card) return null;
      const texts = (selector) => [...card.querySelectorAll(selector)].map((item) => item.textContent + (item.disabled ? ' (disabled)' : ''));
      return { row: texts('.row > *'), actions: texts('.actions > *'), bar: card.querySelector('progress')?.value ?? null };
    })()`);
  /** Has the pill read the capture, and gives its sarv once two of its sections are stored. */
  const readingCaptured = async () => {
    const earlier = new Set((await storedSarvs()).map((sarv) => sarv.id));
    await inPill(deliverHostEvent('speak', { text: capture, title: 'Captured', source: null }));
    return waitFor(async () => (await storedSarvs()).find((sarv) => !earlier.has(sarv.id) && sarv.sections.length === 2), {
      what: 'two sections of the capture stored',
      timeoutMs: 60000,
    });
  };

  before(async () => {
    releaseDisplay = await holdDisplay();
    // The native question of Remove is a window of its own: answering it needs a window manager.
    manager = await startWindowManager();
    hub = await startModelHub();
    app = launchApp();
    pages = await waitForPages(app.port, pageUrls);
    library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
    pill = await PageSession.open(pages.find((page) => page.url === pillUrl).webSocketDebuggerUrl);
    await waitForHostBridge(library);
    await watchPill(pill);
    // The voice is prepared and warmed at load, from the loopback hub.
    await waitForPillMode(pill, 'idle');
    await inLibrary(`(${prepareMakingPage})(), true`);
  });

  after(async () => {
    library?.close();
    pill?.close();
    await app?.stop();
    await hub?.close();
    await manager?.stop();
    releaseDisplay?.();
  });

  test("a sarv the pill records shows its live progress and no Continue until the pill's run ends", async () => {
    await inPill(holdVoiceAfter(2));
    const { id, parts } = await readingCaptured();
    assert.ok(parts.length >= 4, `${parts.length} sections`);
    const expected = { row: ['Recording…', 'Listen now'], actions: ['Save text', 'Remove'], bar: (2 / parts.length) * 100 };
    const recording = await waitFor(
      async () => {
        const shown = await cardShows(id);
        return shown?.bar === expected.bar ? shown : null;
      },
      { what: 'the card showing two sections of the recording', timeoutMs: 15000 },
    );
    assert.deepEqual(recording, expected);

    // The pill's Stop ends its run at the section it waits for: the sarv is paused, and may be continued.
    await inPill(`(document.getElementById('close').click(), true)`);
    await inPill(releaseVoice);
    const continued = await waitFor(async () => (await cardShows(id))?.row.includes('Continue') && cardShows(id), {
      what: 'Continue offered once the run ended',
      timeoutMs: 15000,
    });
    assert.deepEqual(continued.row, [`${Math.floor((2 / parts.length) * 100)}% recorded`, 'Continue', 'Listen now']);
    assert.equal((await storedSarvs()).find((sarv) => sarv.id === id).status, 'paused');
  });

  test('a Remove in the library window while the pill records the sarv holds, and the pill stops at its next section', async () => {
    await waitForPillMode(pill, 'idle');
    await inPill(holdVoiceAfter(2));
    const { id } = await readingCaptured();
    await waitInLibrary(`Boolean(${card(id)}?.querySelector('.sarv-remove'))`, 'the card with Remove');

    const known = new Set((await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).split('\n'));
    await inLibrary(`(${card(id)}.querySelector('.sarv-remove').click(), true)`);
    const question = await waitFor(
      async () => (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).split('\n').find((window) => window && !known.has(window)),
      { what: 'the question window' },
    );
    await xdotool('windowactivate', '--sync', question);
    await xdotool('key', '--clearmodifiers', 'Return');
    await waitInLibrary(`${card(id)} === null`, 'the card gone');

    // The section the pill was waiting for arrives after the Remove.
    await inPill(releaseVoice);
    await waitForPillMode(pill, 'idle', 30000);
    // Long enough for any write of the pill's run that would bring the sarv back.
    await sleep(1500);
    assert.equal((await storedSarvs()).find((sarv) => sarv.id === id), undefined);
    assert.equal(await inLibrary(`${card(id)} === null`), true);
    const shown = await inPill('window.__pillShown.map((entry) => entry.shown)');
    assert.deepEqual(shown.slice(shown.lastIndexOf('busy: Recording…')).filter((mode) => !mode.startsWith('player')), ['busy: Recording…', 'idle']);
  });

  test('a card shows Resume for the position its sarv was left at once another sarv plays', async () => {
    const long = (id, created) => seededSarv({ id, title: id, status: 'ready', parts: ['A.', 'B.'], created }, sectionsOf(2, 30));
    const leftAt = 13;
    await seedFromPill(pages, [long('left', 10), long('next', 11)]);
    await waitInLibrary(`${card('left')} && ${card('next')} && (location.hash = '#library', true)`, 'the two cards');
    await waitInLibrary(`!document.getElementById('library-view').hidden`, 'the shelf');
    await inLibrary(`(${card('left')}.querySelector('.sarv-play').click(), true)`);
    await waitInLibrary(`location.hash === '#sarv=left' && document.getElementById('audio').currentTime > 0`, 'the first sarv playing');
    await inLibrary(`(() => {
      const audio = document.getElementById('audio');
      audio.currentTime = ${leftAt};
      audio.pause();
      return true;
    })()`);
    await inLibrary(`(location.hash = '#library', true)`);
    await waitInLibrary(`!document.getElementById('library-view').hidden`, 'the shelf again');
    await inLibrary(`(${card('next')}.querySelector('.sarv-play').click(), true)`);
    await waitInLibrary(`location.hash === '#sarv=next' && document.getElementById('audio').currentTime > 0`, 'the other sarv playing');
    await inLibrary(`(location.hash = '#library', true)`);
    await waitInLibrary(`!document.getElementById('library-view').hidden`, 'the shelf again');
    const left = await cardShows('left');
    assert.deepEqual(left.row, ['Resume']);
    assert.ok(Math.abs(left.bar - (leftAt / 60) * 100) < 1, `listening bar at ${left.bar}`);
    await inLibrary(`(document.getElementById('audio').pause(), true)`);
  });

  test('a run starts with the messages of earlier runs cleared', async () => {
    await inLibrary(holdVoiceAfter(0));
    const make = (title) =>
      inLibrary(`(() => {
        for (const [id, value] of [['title', ${JSON.stringify(title)}], ['text', ${JSON.stringify(twoSections)}]]) {
          const field = document.getElementById(id);
          field.value = value;
          field.dispatchEvent(new Event('input', { bubbles: true }));
        }
        document.getElementById('generate').click();
        return true;
      })()`);
    await inLibrary(`(location.hash = '#new', true)`);
    await make('Stopped one');
    await waitInLibrary(
      `!document.getElementById('generation-panel').hidden && document.getElementById('generation-title').textContent === 'Stopped one' && document.getElementById('generation-action').textContent === 'Stop & save progress'`,
      'the first run',
    );
    await inLibrary(`(document.getElementById('generation-action').click(), true)`);
    const stopped = 'Stopped. Completed sections are saved.';
    await waitFor(
      async () => {
        const shown = await inLibrary(`[document.getElementById('message').textContent, document.getElementById('generate').disabled]`);
        return shown[0] === stopped && !shown[1];
      },
      { what: 'the stopped run', timeoutMs: 30000 },
    ).catch(async (error) => {
      throw new Error(`${error.message}; page shows ${JSON.stringify(await inLibrary(`[document.getElementById('message').textContent, document.getElementById('generate').disabled, document.getElementById('generation-panel').dataset.stage, location.hash]`))}`);
    });

    await inLibrary(releaseVoice);
    // Every message shown while the next run goes on, from its first stage.
    await inLibrary(`(() => {
      const panel = document.getElementById('generation-panel');
      window.__messagesDuringRun = [];
      new MutationObserver(() => window.__messagesDuringRun.push([panel.dataset.stage, document.getElementById('message').textContent])).observe(panel, {
        attributes: true,
        attributeFilter: ['data-stage'],
      });
      return true;
    })()`);
    await inLibrary(`(location.hash = '#new', true)`);
    await make('Made one');
    await waitInLibrary(`document.getElementById('generation-panel').dataset.stage === 'ready' && !document.getElementById('generate').disabled`, 'the second run made', 120000);
    const seen = await inLibrary('window.__messagesDuringRun');
    assert.ok(seen.length > 0);
    assert.deepEqual(
      seen.filter(([, message]) => message !== ''),
      [],
      `messages during the run: ${JSON.stringify(seen)}`,
    );
  });
});
