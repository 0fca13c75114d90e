// Every way of quitting ends the process with status 0, however the windows are asked to close.
// The library window refuses closing (it hides instead); a quit that goes through the windows
// gave up in some launches and not in others, so each path is tried over several launches.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { exitWithin, launchApp } from '../support/app.mjs';
import { openLibraryPage, waitInPage } from '../support/library-app.mjs';
import { holdDisplay, startWindowManager, waitFor, windowState, windowsByRole, xdotool } from '../support/desktop.mjs';
import { hostBridgeReady } from '../support/cdp.mjs';

const LAUNCHES = 4;

// The menu bar's first menu sits at the library window's top-left corner.
async function quitThroughAppMenu(main) {
  const frame = await windowState(main);
  await xdotool('mousemove', '--sync', frame.x + 20, frame.y + 10, 'click', 1);
  // Quit is the menu's last item.
  await xdotool('key', '--delay', 80, 'Up', 'Return');
}

// Typed into the focused window, as a user does: the library window has the focus by then, and an
// event sent to a window id fails outright when the window manager has just replaced that window.
async function quitWithKeys() {
  await xdotool('key', '--clearmodifiers', 'ctrl+q');
}

describe('quitting from the library window under a window manager', () => {
  let releaseDisplay;
  let manager;
  let app;

  before(async () => {
    releaseDisplay = await holdDisplay();
    manager = await startWindowManager();
  });

  after(async () => {
    if (app) await endLaunch();
    await manager?.stop();
    releaseDisplay?.();
  });

  // A page that reports busy holds back only the restart into an update, never a quit.
  async function launchBusyWithLibraryShown() {
    app = launchApp();
    const library = await openLibraryPage(app);
    await library.evaluate(hostBridgeReady);
    await library.evaluate(`__QUILLO_HOST__.invoke('set_busy', { busy: true })`);
    const { main } = await waitFor(async () => {
      const found = await windowsByRole(app.child.pid);
      return found.main && (await windowState(found.main)).viewable ? found : null;
    }, { what: 'the library window', timeoutMs: 60_000 });
    await xdotool('windowactivate', '--sync', main);
    await waitInPage(library, 'document.hasFocus()', { what: 'the library window to have the focus' });
    library.close();
    return main;
  }

  // A launch that failed must not outlive its turn: a later launch would hand over to it.
  async function endLaunch() {
    if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGKILL');
    await app.stop();
    app = null;
  }

  for (const [name, quit] of [['Ctrl+Q', quitWithKeys], ['Quillo → Quit Quillo', quitThroughAppMenu]]) {
    test(`${name} ends the process with status 0 in every launch`, async () => {
      for (let launch = 1; launch <= LAUNCHES; launch += 1) {
        try {
          const main = await launchBusyWithLibraryShown();
          await quit(main);
          // Generous: only a quit that never comes takes this long.
          const { code, signal } = await exitWithin(app, 60_000).catch((error) => {
            throw new Error(`launch ${launch}: ${error.message}`);
          });
          assert.deepEqual({ launch, code, signal }, { launch, code: 0, signal: null });
        } finally {
          await endLaunch();
        }
      }
    });
  }
});
