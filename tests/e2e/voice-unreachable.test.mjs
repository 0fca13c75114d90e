// With the model hub out of reach (offline, or the host cannot be routed to), the on-device voice
// never gets its model: the pill and the library window say to check the connection, instead of
// pointing at a fault of this computer.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay } from '../support/desktop.mjs';
import { deliverHostEvent, libraryUrl, waitInPage } from '../support/library-app.mjs';
import { prepareMakingPage, storedSarvsInPage, twoSections } from '../support/making-page.mjs';
import { waitForPillMode, watchPill } from '../support/pill-watch.mjs';
import { voiceLoadErrorText } from '../../web/speech/voice-errors.js';

const PILL = pageUrls[0];

describe('the on-device voice without its model hub', () => {
  let releaseDisplay;
  let app;
  let pill;
  let library;

  before(async () => {
    releaseDisplay = await holdDisplay();
    // No model hub on its loopback port: every download of the model is refused.
    app = launchApp();
    const pages = await waitForPages(app.port, [PILL, libraryUrl]);
    pill = await PageSession.open(pages.find((page) => page.url === PILL).webSocketDebuggerUrl);
    library = await PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
    await watchPill(pill);
  });

  after(async () => {
    pill?.close();
    library?.close();
    await app?.stop();
    releaseDisplay?.();
  });

  test('a reading from the pill shows the load message and keeps it with the paused sarv', async () => {
    // The voice prepared at load has failed and its message has gone.
    await waitForPillMode(pill, 'idle');
    await pill.evaluate('window.__pillShown = []; true');
    await pill.evaluate(deliverHostEvent('speak', { text: 'This reading needs the voice model.', title: '', source: null }));
    const shown = await waitForPillMode(pill, 'message');
    assert.equal(shown.at(-1), `message: ${voiceLoadErrorText}`);
    const [sarv] = await pill.evaluate(`(${storedSarvsInPage})()`);
    assert.deepEqual(
      { text: sarv.text, status: sarv.status, error: sarv.error },
      { text: 'This reading needs the voice model.', status: 'paused', error: voiceLoadErrorText },
    );
  });

  test('Make with the on-device voice in the library window ends with the load message', async () => {
    await waitForHostBridge(library);
    await waitInPage(library, `document.readyState === 'complete' && Boolean(document.getElementById('generate'))`);
    await library.evaluate(`(${prepareMakingPage})(); true`);
    await library.evaluate(`(() => {
      const set = (id, value) => {
        const control = document.getElementById(id);
        control.value = value;
        control.dispatchEvent(new Event('input', { bubbles: true }));
      };
      set('title', 'Without the model');
      set('text', ${JSON.stringify(twoSections)});
      document.getElementById('generate').click();
      return true;
    })()`);
    const message = await waitInPage(library, `(() => {
      const line = document.getElementById('message');
      return !document.getElementById('generate').disabled && line.textContent;
    })()`, { timeoutMs: 60_000, what: 'the run to end with a message' });
    assert.equal(message, voiceLoadErrorText);
  });
});
