import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startModelHub } from '../fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import { storedSarvs, waitForPillMode, watchPill } from '../support/pill-watch.mjs';
import { desktopTools } from '../support/text-window.mjs';
import { startDisplay } from '../support/x-display.mjs';

const selection = 'The pill reads this sentence aloud. Then it reads a second one.';

let display;
let hub;
let app;
let pill;
let tools;

before(async () => {
  display = await startDisplay();
  tools = desktopTools(display.display);
  hub = await startModelHub();
  app = launchApp({ env: { DISPLAY: display.display } });
  const pages = await waitForPages(app.port, pageUrls);
  pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
  await watchPill(pill);
  // The voice is prepared and warmed at load, from the loopback hub.
  await waitForPillMode(pill, 'idle');
});

after(async () => {
  pill?.close();
  await app?.stop();
  await hub?.close();
  await display?.stop();
});

test('the shortcut reads the selection of another application aloud and keeps it in the library', async () => {
  const earlier = await tools.ownClipboard('what the user had copied', 'text/x-quillo-test', 'extra');
  const window = await tools.openTextWindow(selection);
  try {
    await pill.evaluate('window.__pillShown = []');
    await tools.keyDown('alt+super+t');
    await tools.keyUp('alt+super+t');

    const shown = await waitForPillMode(pill, 'player');
    assert.deepEqual(shown.slice(0, 2), ['busy: Reading selection…', 'busy: Recording…']);
    const playing = await pill.evaluate(`new Promise((resolve) => {
      const audio = document.getElementById('audio');
      const check = () => (!audio.paused && audio.currentTime > 0 ? resolve(true) : setTimeout(check, 20));
      check();
    })`);
    assert.equal(playing, true);

    // The record is stored while recording and marked ready when every section is in.
    let sarvs;
    // Bounded only against a record that never becomes ready: a loaded machine records slowly.
    for (let tries = 0; tries < 2400; tries += 1) {
      sarvs = await pill.evaluate(storedSarvs);
      if (sarvs[0]?.status === 'ready') break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.equal(sarvs[0].text, selection);
    assert.equal(sarvs[0].status, 'ready');
    assert.ok(sarvs[0].sections >= 1);
    assert.equal(sarvs[0].chunks.length, sarvs[0].sections);
    assert.ok(sarvs[0].chunks.every((size) => size > 44), 'every section holds audio');

    // The copy went through the clipboard and gave it back.
    await earlier.stop();
    assert.equal(await tools.readClipboard(), 'what the user had copied');
  } finally {
    await window.stop();
    await earlier.stop();
  }
});
