// The native question a page asks through `ask`, in the real application under a window manager:
// it belongs to the window that asked (transient for it, modal to it, so the window behind takes
// no input until it is answered) and shows the page's text as plain text, never as markup.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { holdDisplay, sleep, startWindowManager, waitFor, windowState, windowsByRole, x11, xdotool } from '../support/desktop.mjs';

const LIBRARY = 'quillo://localhost/app.html';

describe('the native question of the library window', () => {
  let releaseDisplay;
  let manager;
  let app;
  let library;
  let libraryWindow;

  const evaluate = (expression) => library.evaluate(expression);
  const visibleWindows = async () =>
    (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n').filter(Boolean);

  /** Asks from the library page without waiting for the answer; gives the dialog's window. */
  const ask = async (message) => {
    const before = await visibleWindows();
    await evaluate(`(window.__answer = undefined,
      __QUILLO_HOST__.invoke('ask', ${JSON.stringify({ message, ok: 'Remove' })}).then((value) => (window.__answer = value)), true)`);
    return waitFor(async () => (await visibleWindows()).find((id) => !before.includes(id)), { what: 'the question' });
  };
  const answered = () => waitFor(() => evaluate(`window.__answer !== undefined`), { what: 'the answer' }).then(() => evaluate(`window.__answer`));

  /** Types into the library window as a user would, with the draft's text area focused in the page. */
  const typeIntoLibrary = async (keys) => {
    await evaluate(`(document.getElementById('text').focus(), true)`);
    await xdotool('windowactivate', libraryWindow).catch(() => '');
    await xdotool('windowfocus', libraryWindow).catch(() => '');
    await sleep(300);
    await xdotool('key', '--delay', '50', ...keys);
    await sleep(500);
    return evaluate(`document.getElementById('text').value`);
  };

  before(async () => {
    releaseDisplay = await holdDisplay();
    manager = await startWindowManager();
    app = launchApp();
    const pages = await waitForPages(app.port, [LIBRARY]);
    library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
    await waitForHostBridge(library);
    libraryWindow = await waitFor(async () => (await windowsByRole(app.child.pid)).main, { what: 'the library window' });
    await waitFor(async () => (await windowState(libraryWindow)).viewable, { what: 'the library window on screen' });
  });

  after(async () => {
    library?.close();
    await app?.stop();
    await manager?.stop();
    releaseDisplay?.();
  });

  test('belongs to the library window and blocks its input until answered', async () => {
    const dialog = await ask('Remove “A sarv”?');
    const transientFor = await x11('xprop', '-id', dialog, 'WM_TRANSIENT_FOR');
    assert.equal(Number(/window id # (0x[0-9a-f]+)/.exec(transientFor)?.[1]), Number(libraryWindow), transientFor);
    assert.match(await x11('xprop', '-id', dialog, '_NET_WM_STATE'), /_NET_WM_STATE_MODAL/);

    assert.equal(await typeIntoLibrary(['z', 'z', 'z']), '', 'keys typed into the window behind the question');
    await xdotool('windowactivate', '--sync', dialog).catch(() => '');
    await xdotool('key', 'Escape');
    assert.equal(await answered(), false);

    // The same keys reach the draft once the question is gone.
    assert.equal(await typeIntoLibrary(['z', 'z', 'z']), 'zzz');
    await evaluate(`(document.getElementById('text').value = '', true)`);
  });

  test('questions asked at once come one at a time: the next shows once the one before is answered', async () => {
    const before = await visibleWindows();
    await evaluate(`(window.__answers = [], Array.from({ length: 30 }, (_, i) =>
      __QUILLO_HOST__.invoke('ask', { message: 'Question ' + i, ok: 'Remove' }).then((value) => window.__answers.push([i, value]))), true)`);
    const shown = async () => (await visibleWindows()).filter((id) => !before.includes(id));
    const first = await waitFor(async () => (await shown())[0], { what: 'the first question' });
    await sleep(1000);
    assert.deepEqual(await shown(), [first], 'one question on screen');
    let current = first;
    for (let answeredCount = 1; answeredCount <= 30; answeredCount += 1) {
      await xdotool('windowactivate', '--sync', current).catch(() => '');
      await xdotool('key', 'Escape');
      await waitFor(() => evaluate(`window.__answers.length === ${answeredCount}`), { what: `answer ${answeredCount}` });
      if (answeredCount === 30) break;
      current = await waitFor(async () => {
        const now = await shown();
        return now.length === 1 && now[0] !== current && now[0];
      }, { what: `question ${answeredCount}` });
    }
    assert.deepEqual(await evaluate(`window.__answers`), Array.from({ length: 30 }, (_, i) => [i, false]));
    await waitFor(async () => (await shown()).length === 0, { what: 'no question left' });
  });

  test('shows the text a page hands it as plain text, markup and all', async () => {
    // Drawn as markup, the 300-pixel letter alone would make the dialog taller than 300 pixels.
    const title = '<span style="font-size:300px">W</span><table><tr><td>Cancel</td></tr></table>';
    const dialog = await ask(`Remove “${title}”?`);
    const { height } = await windowState(dialog);
    assert.ok(height < 300, `the dialog is ${height} pixels tall`);
    await xdotool('windowactivate', '--sync', dialog).catch(() => '');
    await xdotool('key', 'Escape');
    assert.equal(await answered(), false);
  });
});
