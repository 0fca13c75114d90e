// Every label of the library window's controls is readable in the application's own engine
// (Chromium 102, which drops colours the style kit mixes with color-mix()): each view and state a
// user meets, in the light and the dark appearance, at rest, under the pointer and focused. The
// ratios come from the colours the engine computes (WCAG 2 AA: 4.5:1, 3:1 for a disabled control).
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startImportService } from '../fixtures/import-service.mjs';
import { lockedPdf, pagesOfText, textPdf } from '../fixtures/pdf-documents.mjs';
import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import { controlContrasts, controlSelector, unreadable } from '../support/contrast.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { chooseFiles, libraryUrl, seedFromPill } from '../support/library-app.mjs';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';
import { listenOnLoopback } from '../support/loopback.mjs';

const sarvs = [
  seededSarv({ id: 'ready', title: 'Ready to play', status: 'ready', parts: ['A.', 'B.'], created: 4 }, sectionsOf(2, 30)),
  seededSarv({ id: 'resume', title: 'Half listened', status: 'ready', parts: ['A.', 'B.'], position: 3, created: 3 }, sectionsOf(2, 4)),
  seededSarv({ id: 'part', title: 'Partly recorded', parts: ['A.', 'B.', 'C.'], created: 2 }, sectionsOf(1, 1)),
  seededSarv({ id: 'failed', title: 'Failed early', parts: ['A.'], error: 'The voice stopped.', created: 1 }),
];

describe('the labels of the library window in the application', () => {
  let releaseDisplay;
  let importService;
  let stalledHub;
  let app;
  let library;
  const offenders = [];
  const scratch = mkdtempSync(join(tmpdir(), 'quillo-contrast-'));

  const inLibrary = (expression) => library.evaluate(expression);
  const waitInLibrary = (expression, what, timeoutMs = 15000) => waitFor(() => inLibrary(expression), { what, timeoutMs });
  const click = (selector) => inLibrary(`(document.querySelector(${JSON.stringify(selector)}).click(), true)`);
  const settled = () =>
    waitInLibrary(`document.getAnimations().every((animation) => !(animation instanceof CSSTransition) || animation.playState !== 'running')`, 'transitions to end');

  /** Forces a pseudo-class on every control, or on none with an empty list. */
  async function force(pseudoClasses) {
    const { root } = await library.send('DOM.getDocument', { depth: -1 });
    const { nodeIds } = await library.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: controlSelector });
    await Promise.all(nodeIds.map((nodeId) => library.send('CSS.forcePseudoState', { nodeId, forcedPseudoClasses: pseudoClasses })));
  }

  /** Measures a state of playback: the audio goes back near its start first, so it still plays
   * when the walk ends, which the walk checks. */
  async function walkPlaying(state) {
    await inLibrary(`(document.getElementById('audio').currentTime = 1, true)`);
    await walk(state);
    assert.equal(await inLibrary(`document.getElementById('audio').paused`), false, `${state}: still playing`);
  }

  /** Measures every visible label in both appearances, at rest, hovered and focused. */
  async function walk(state) {
    for (const theme of ['light', 'dark']) {
      await inLibrary(`(localStorage.setItem('quillo-theme', '${theme}'), dispatchEvent(new Event('quillo-theme')), true)`);
      assert.equal(await inLibrary(`document.documentElement.dataset.theme`), theme);
      for (const pseudo of [[], ['hover'], ['focus', 'focus-visible']]) {
        await force(pseudo);
        await settled();
        const results = await inLibrary(`(${controlContrasts})(${JSON.stringify(controlSelector)})`);
        assert.ok(results.length > 0, `${state}: some control was measured`);
        for (const found of unreadable(results)) {
          offenders.push(`${state}, ${theme}, ${pseudo[0] ?? 'rest'}: ${found.control} "${found.label}" ${found.ratio.toFixed(2)}:1 (${found.fg} on ${found.bg})`);
        }
      }
      await force([]);
    }
  }

  before(async () => {
    releaseDisplay = await holdDisplay();
    importService = await startImportService();
    // A model hub that never answers keeps an on-device run preparing for as long as the test needs.
    stalledHub = await listenOnLoopback(createServer(() => {}), 47811);
    app = launchApp();
    const pages = await waitForPages(app.port, pageUrls);
    library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
    await library.send('DOM.enable');
    await library.send('CSS.enable');
    // Turning reels restyle the page every frame, which slows each forced state down to seconds;
    // with reduced motion they rest (the colours do not depend on it).
    await library.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
    await library.send('Network.enable');
    await library.send('Network.emulateNetworkConditions', {
      offline: false, latency: 0, downloadThroughput: 1e9, uploadThroughput: 1e9, connectionType: 'ethernet',
    });
    await seedFromPill(pages, sarvs);
    await waitInLibrary(`document.querySelectorAll('#library > article').length === ${sarvs.length}`, 'the cards');
  });

  after(async () => {
    library?.close();
    await app?.stop();
    await stalledHub?.close();
    await importService?.close();
    rmSync(scratch, { recursive: true, force: true });
    releaseDisplay?.();
  });

  test('the shelf, the player and the reader, playing and paused', async () => {
    await inLibrary(`(location.hash = '#library', true)`);
    await waitInLibrary(`!document.getElementById('library-view').hidden`, 'the library view');
    await walk('shelf');

    await click('#library > article[data-article="ready"] .sarv-play');
    await waitInLibrary(`!document.getElementById('audio').paused && document.getElementById('audio').currentTime > 0`, 'playback');
    await walkPlaying('player, playing');
    await click('#read-listen');
    await waitInLibrary(`!document.getElementById('reading-view').hidden`, 'the reader');
    await walkPlaying('reader, playing');
    await click('#library-link');
    await waitInLibrary(`document.querySelector('#library > article[data-article="ready"] .sarv-play')?.textContent === 'Pause'`, 'the card playing');
    await walkPlaying('shelf, playing');
    await click('#now-playing-toggle');
    await waitInLibrary(`document.getElementById('audio').paused && document.getElementById('now-playing-toggle').textContent === 'Play'`, 'the pause');
    await walk('shelf, paused');
    await click('#now-playing-open');
    await waitInLibrary(`!document.getElementById('listen-view').hidden`, 'the player');
    await walk('player, paused');
    assert.deepEqual(offenders.splice(0), []);
  });

  test('the composer at rest and while an import is under way', async () => {
    await click('#new-sarv-link');
    await waitInLibrary(`!document.getElementById('create-view').hidden`, 'the composer');
    await inLibrary(`(document.getElementById('title').value = 'A title', true)`);
    await walk('composer');

    await inLibrary(`(document.getElementById('url').value = 'https://news.example/slow', document.getElementById('import').click(), true)`);
    await waitInLibrary(`document.getElementById('generate').disabled && document.getElementById('import').disabled`, 'the import under way');
    await walk('composer, importing');
    // Ends the hanging import.
    await inLibrary(`(location.reload(), true)`);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await waitInLibrary(`document.readyState === 'complete' && document.querySelectorAll('#library > article').length === ${sarvs.length}`, 'the page again');
    assert.deepEqual(offenders.splice(0), []);
  });

  test('the dialogs: Settings for each provider, Privacy, and the PDF pages', async () => {
    await click('#settings-open');
    for (const provider of ['local', 'deepinfra', 'elevenlabs']) {
      await inLibrary(`(() => { const select = document.getElementById('provider'); select.value = '${provider}'; select.dispatchEvent(new Event('change')); return true; })()`);
      await walk(`settings, ${provider}`);
    }
    await inLibrary(`(() => { const select = document.getElementById('provider'); select.value = 'local'; select.dispatchEvent(new Event('change')); return true; })()`);
    await click('#privacy-open');
    await waitInLibrary(`document.getElementById('privacy').open`, 'the privacy dialog');
    await walk('privacy');
    await inLibrary(`(document.getElementById('privacy').close(), document.getElementById('settings').close(), true)`);

    await click('#new-sarv-link');
    const locked = join(scratch, 'locked.pdf');
    writeFileSync(locked, lockedPdf());
    await chooseFiles(library, '#pdf-file', [locked]);
    await waitInLibrary(`document.getElementById('pdf-dialog').open && document.getElementById('pdf-status').textContent !== 'Opening PDF on your device…'`, 'the locked PDF');
    await walk('pdf, nothing to use');
    const pages = join(scratch, 'pages.pdf');
    writeFileSync(pages, textPdf(pagesOfText(3)));
    await chooseFiles(library, '#pdf-file', [pages]);
    await waitInLibrary(`!document.getElementById('pdf-apply').disabled`, 'the pages to use');
    await walk('pdf, pages to use');
    await inLibrary(`(document.getElementById('pdf-dialog').close(), true)`);
    assert.deepEqual(offenders.splice(0), []);
  });

  test('while a sarv is being made: the progress card, the composer and the shelf', async () => {
    await click('#new-sarv-link');
    await inLibrary(`(() => {
      const text = document.getElementById('text');
      text.value = 'A draft long enough to be made into a sarv, read by the on-device voice.';
      text.dispatchEvent(new Event('input', { bubbles: true }));
      document.getElementById('generate').click();
      return true;
    })()`);
    await waitInLibrary(`!document.getElementById('generation-panel').hidden && document.getElementById('generate').disabled`, 'the run');
    await walk('recording');
    await click('#library-link');
    await waitInLibrary(`!document.getElementById('generation-return').hidden`, 'the way back to the run');
    await walk('shelf, recording');
    await click('#generation-return');
    await click('#generation-action');
    await waitInLibrary(`!document.getElementById('generate').disabled`, 'the run stopped');
    assert.deepEqual(offenders.splice(0), []);
  });
});
