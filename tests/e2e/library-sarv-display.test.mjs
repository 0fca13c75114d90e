// A sarv as the library window shows it in the application's own engine (Chromium 102): a long
// title clamped to two lines with the whole title kept, the page's colour down to the bottom of
// a tall window, a sarv whose audio is gone or damaged saying so in the player, and the media
// controls naming the sarv with artwork the engine accepts.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, waitFor } from '../support/desktop.mjs';
import { libraryUrl, seedFromPill } from '../support/library-app.mjs';
import { seededSarv, sectionsOf } from '../support/library-seed.mjs';

const longTitle = 'An imported page whose title goes on and on, as the titles of some web pages do, '.repeat(4).slice(0, 300);
const sarvs = [
  seededSarv({ id: 'long', title: longTitle, status: 'ready', parts: ['A.', 'B.'], created: 4 }, sectionsOf(2, 2)),
  seededSarv({ id: 'gone', title: 'Audio gone', status: 'ready', parts: ['A.'], completed: 1, duration: 1, created: 3 }),
  seededSarv({ id: 'text', title: 'Not audio', status: 'ready', parts: ['A.'], created: 2 }, [
    { index: 0, body: '<!doctype html><title>Service unavailable</title><p>Please try again later.</p>' },
  ]),
  seededSarv({ id: 'empty', title: 'Ready and empty', status: 'ready', parts: ['A.'], created: 1 }),
  // Made whole, then its middle section was lost: the record still claims all three.
  seededSarv({ id: 'gap', title: 'Middle gone', status: 'ready', parts: ['A.', 'B.', 'C.'], completed: 3, savedCount: 3, duration: 3, created: 0 }, [
    { index: 0, seconds: 1 },
    { index: 2, seconds: 1 },
  ]),
];

const pageColours = { light: 'rgb(251, 238, 226)', dark: 'rgb(22, 22, 20)' };

describe('a sarv in the library window of the application', () => {
  let releaseDisplay;
  let app;
  let library;
  const consoleLines = [];

  const inLibrary = (expression) => library.evaluate(expression);
  const waitInLibrary = (expression, what) => waitFor(() => inLibrary(expression), { what, timeoutMs: 15000 });
  const setTheme = (theme) => inLibrary(`(localStorage.setItem('quillo-theme', '${theme}'), dispatchEvent(new Event('quillo-theme')), true)`);
  const show = async (hash, view) => {
    await inLibrary(`(location.hash = '${hash}', true)`);
    await waitInLibrary(`!document.getElementById('${view}').hidden`, view);
  };

  /** How a title element is laid out: its lines, whether text is cut, and what it keeps. */
  const titleLayout = (selector) =>
    inLibrary(`(() => {
      const element = document.querySelector(${JSON.stringify(selector)});
      const style = getComputedStyle(element);
      return {
        lines: Math.round(element.getBoundingClientRect().height / parseFloat(style.lineHeight)),
        cut: element.scrollHeight > element.clientHeight,
        clamp: [style.display, style.webkitBoxOrient, style.webkitLineClamp],
        text: element.textContent,
        title: element.title,
      };
    })()`);

  before(async () => {
    releaseDisplay = await holdDisplay();
    app = launchApp();
    const pages = await waitForPages(app.port, pageUrls);
    library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
    library.onEvent(({ method, params }) => {
      if (method === 'Log.entryAdded') consoleLines.push(params.entry.text);
      if (method === 'Runtime.consoleAPICalled') consoleLines.push(params.args.map((arg) => arg.value ?? arg.description).join(' '));
    });
    await library.send('Log.enable');
    await library.send('Runtime.enable');
    await seedFromPill(pages, sarvs);
    await waitInLibrary(`document.querySelectorAll('#library > article').length === ${sarvs.length}`, 'the cards');
  });

  after(async () => {
    library?.close();
    await app?.stop();
    releaseDisplay?.();
  });

  test('the page colour reaches the bottom of a window taller than the page, in both appearances', async () => {
    await library.send('Emulation.setDeviceMetricsOverride', { width: 900, height: 2600, deviceScaleFactor: 1, mobile: false });
    try {
      await show('#new', 'create-view');
      for (const theme of ['light', 'dark']) {
        await setTheme(theme);
        const bottom = await inLibrary(`(() => {
          const root = getComputedStyle(document.documentElement).backgroundColor;
          const body = getComputedStyle(document.body).backgroundColor;
          return {
            // The window's canvas takes the root's background, or the body's when the root has none.
            painted: root === 'rgba(0, 0, 0, 0)' ? body : root,
            body,
            below: document.body.getBoundingClientRect().bottom < innerHeight - 200,
            hit: document.elementFromPoint(innerWidth / 2, innerHeight - 2)?.localName,
          };
        })()`);
        assert.deepEqual(bottom, { painted: pageColours[theme], body: pageColours[theme], below: true, hit: 'html' }, theme);
      }
    } finally {
      await library.send('Emulation.clearDeviceMetricsOverride');
      await setTheme('light');
    }
  });

  test('a 300-character title shows on two cut lines on its card, in the player and in the reader, and whole in its title', async () => {
    const clamped = { lines: 2, cut: true, clamp: ['-webkit-box', 'vertical', '2'], text: longTitle, title: longTitle };
    await show('#library', 'library-view');
    assert.deepEqual(await titleLayout('#library > article[data-article="long"] h3'), clamped, 'card');
    await show('#sarv=long', 'listen-view');
    assert.deepEqual(await titleLayout('#playing-title'), clamped, 'player');
    await show('#read=long', 'reading-view');
    assert.deepEqual(await titleLayout('#reading-title'), clamped, 'reader');
  });

  test('the media controls name the open sarv with a copy of the icon, and the engine warns of nothing', async () => {
    await show('#sarv=long', 'listen-view');
    await waitInLibrary(`navigator.mediaSession.metadata?.title === ${JSON.stringify(longTitle)}`, 'the media name');
    const warned = [...consoleLines, ...app.output.stderr.split('\n')].filter((line) => /MediaImage/.test(line));
    assert.deepEqual(warned, []);
    const artwork = await waitInLibrary(
      `(async () => {
        const [artwork] = navigator.mediaSession.metadata.artwork;
        if (!artwork) return null;
        const icon = await createImageBitmap(await (await fetch(artwork.src)).blob());
        return { scheme: new URL(artwork.src).protocol, sizes: artwork.sizes, type: artwork.type, drawn: [icon.width, icon.height] };
      })()`,
      'the artwork',
    );
    assert.deepEqual(artwork, { scheme: 'blob:', sizes: '512x512', type: 'image/png', drawn: [512, 512] });
  });

  test('a sarv whose audio is gone, not audio, or never stored opens in the player with a sentence saying so', async () => {
    const missing = "This sarv's audio is missing from browser storage. Remove it and make it again.";
    const damaged = "This sarv's audio is damaged and can't be played. Remove it and make it again.";
    for (const [id, sentence] of [['gone', missing], ['text', damaged], ['empty', missing]]) {
      await show('#library', 'library-view');
      await inLibrary(`(document.querySelector('#library > article[data-article="${id}"] .sarv-play').click(), true)`);
      await waitInLibrary(`location.hash === '#sarv=${id}' && !document.getElementById('listen-view').hidden`, `the player of ${id}`);
      const shown = await inLibrary(`(() => {
        const status = document.getElementById('playback-status');
        return {
          title: document.getElementById('playing-title').textContent,
          status: status.textContent,
          shown: status.getClientRects().length > 0,
          colour: getComputedStyle(status).color,
          composer: document.getElementById('message').textContent,
        };
      })()`);
      assert.deepEqual(shown, { title: sarvs.find(({ record }) => record.id === id).record.title, status: sentence, shown: true, colour: 'rgb(163, 39, 39)', composer: '' }, id);
    }
  });

  test('a ready sarv missing a middle section plays the sections before the gap and says that part of its audio is missing', async () => {
    await show('#library', 'library-view');
    await inLibrary(`(document.querySelector('#library > article[data-article="gap"] .sarv-play').click(), true)`);
    await waitInLibrary(`location.hash === '#sarv=gap' && !document.getElementById('listen-view').hidden`, 'the player of the sarv with a gap');
    const shown = await waitInLibrary(
      `(() => {
        const audio = document.getElementById('audio');
        const status = document.getElementById('playback-status');
        return audio.currentTime > 0 && {
          status: status.textContent,
          error: status.classList.contains('error'),
          reader: document.getElementById('reading-buffer-status').textContent,
          loaded: Math.round(audio.duration),
        };
      })()`,
      'the sound of the sections before the gap',
    );
    const sentence = "Part of this sarv's audio is missing from browser storage. Remove it and make it again.";
    assert.deepEqual(shown, { status: sentence, error: true, reader: sentence, loaded: 1 });
  });
});
