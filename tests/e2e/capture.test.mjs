import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { hostBridgeReady, PageSession, waitForPages } from '../support/cdp.mjs';
import { desktopTools } from '../support/text-window.mjs';
import { startDisplay } from '../support/x-display.mjs';

const shortcut = 'alt+super+t';
const extraType = 'application/x-quillo-test';

// Records the capture events in the pill page, in order of arrival. Written out again, a
// payload gives back the text that crossed the bridge, keys in the order they came.
const recordEvents = `(async () => {
  window.__captured = [];
  window.__capturedText = [];
  for (const name of ['capture-started', 'speak', 'capture-failed']) {
    await __QUILLO_HOST__.listen(name, (event) => {
      window.__captured.push({ name, payload: event.payload });
      window.__capturedText.push(JSON.stringify(event.payload));
    });
  }
  return true;
})()`;

describe('reading the selection of another X11 application', () => {
  let display;
  let app;
  let pill;
  let tools;

  before(async () => {
    // A display of its own: the shortcut grab, the clipboard and the focus must not be shared
    // with applications of other test files.
    display = await startDisplay();
    tools = desktopTools(display.display);
    app = launchApp({ env: { DISPLAY: display.display } });
    const pages = await waitForPages(app.port, pageUrls);
    pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
    await pill.evaluate(hostBridgeReady);
    await pill.evaluate(recordEvents);
  });

  after(async () => {
    pill?.close();
    await app?.stop();
    await display?.stop();
  });

  /** Waits for the capture's final event and returns every event since the last call. */
  async function captureEvents() {
    // A generous bound: only a capture that never ends should reach it.
    const deadline = Date.now() + 30_000;
    for (;;) {
      const events = await pill.evaluate('window.__captured');
      if (events.some((event) => event.name !== 'capture-started') || Date.now() > deadline) {
        await pill.evaluate('window.__captured = []');
        return events;
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  test('the shortcut copies the selection, held modifiers and all, and the clipboard gets its earlier contents back', async () => {
    const earlier = await tools.ownClipboard('earlier clipboard text', extraType, 'earlier extra data');
    const window = await tools.openTextWindow('  \n Read this sentence aloud, please.\t\n ');
    try {
      // The shortcut stays held until the text has arrived, as a user's hand may.
      await tools.keyDown(shortcut);
      const events = await captureEvents();
      await tools.keyUp(shortcut);
      assert.deepEqual(events, [
        { name: 'capture-started', payload: null },
        {
          name: 'speak',
          payload: { text: 'Read this sentence aloud, please.', title: 'Read this sentence aloud, please.', source: null },
        },
      ]);
      assert.equal((await pill.evaluate('window.__capturedText')).at(-1),
        '{"text":"Read this sentence aloud, please.","title":"Read this sentence aloud, please.","source":null}');
      // The helper that owned the clipboard lost it to the copy and is gone: what is read now is
      // what the application put back.
      await earlier.stop();
      assert.equal(await tools.readClipboard(), 'earlier clipboard text');
      assert.equal(await tools.readClipboard(extraType), 'earlier extra data');
    } finally {
      await window.stop();
      await earlier.stop();
    }
  });

  test('with nothing selected the capture fails as empty and leaves the clipboard with its owner', async () => {
    const earlier = await tools.ownClipboard('still here', extraType, 'x');
    const window = await tools.openTextWindow('nothing of this is selected', { selected: false });
    try {
      await tools.keyDown(shortcut);
      await tools.keyUp(shortcut);
      const events = await captureEvents();
      assert.deepEqual(events, [
        { name: 'capture-started', payload: null },
        { name: 'capture-failed', payload: { code: 'empty', message: 'Select some text first.' } },
      ]);
      assert.equal(await tools.readClipboard(), 'still here');
    } finally {
      await window.stop();
      await earlier.stop();
    }
  });

  test('an empty clipboard is empty again after the copy', async () => {
    const window = await tools.openTextWindow('copied but not kept');
    try {
      await tools.keyDown(shortcut);
      await tools.keyUp(shortcut);
      const events = await captureEvents();
      assert.equal(events.at(-1).name, 'speak');
      assert.equal(events.at(-1).payload.text, 'copied but not kept');
      assert.equal(await tools.readClipboard(), '');
    } finally {
      await window.stop();
    }
  });
});
