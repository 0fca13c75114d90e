// The library window's menu bar under a window manager: full screen by F11, as on every Linux
// desktop, and by View's item, each switching both ways.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { hostBridgeReady } from '../support/cdp.mjs';
import { holdDisplay, startWindowManager, waitFor, windowState, windowsByRole, x11, xdotool } from '../support/desktop.mjs';
import { openLibraryPage, waitInPage } from '../support/library-app.mjs';

const fullScreen = async (id) => /_NET_WM_STATE_FULLSCREEN/.test(await x11('xprop', '-id', id, '_NET_WM_STATE'));

describe('the library window\'s full screen', () => {
  let releaseDisplay;
  let manager;
  let app;
  let library;
  let main;

  before(async () => {
    releaseDisplay = await holdDisplay();
    manager = await startWindowManager();
    app = launchApp();
    library = await openLibraryPage(app);
    await library.evaluate(hostBridgeReady);
    ({ main } = await waitFor(async () => {
      const found = await windowsByRole(app.child.pid);
      return found.main && (await windowState(found.main)).viewable ? found : null;
    }, { what: 'the library window', timeoutMs: 60_000 }));
  });

  after(async () => {
    library?.close();
    await app?.stop();
    await manager?.stop();
    releaseDisplay?.();
  });

  const focusLibrary = async () => {
    await xdotool('windowactivate', '--sync', main);
    await waitInPage(library, 'document.hasFocus()', { what: 'the library window to have the focus' });
  };

  // View is the fourth menu (after the application's, File and Edit); full screen is its one item.
  const chooseFullScreenInViewMenu = async () => {
    const frame = await windowState(main);
    await xdotool('mousemove', '--sync', frame.x + 20, frame.y + 10, 'click', 1);
    await xdotool('key', '--delay', 80, 'Right', 'Right', 'Right', 'Down', 'Return');
  };

  const switchesBothWays = async (switchIt, how) => {
    assert.equal(await fullScreen(main), false);
    await switchIt();
    await waitFor(() => fullScreen(main), { what: `${how} to enter full screen` });
    await switchIt();
    await waitFor(async () => !(await fullScreen(main)), { what: `${how} to leave full screen` });
  };

  test('F11 in the page enters full screen and leaves it again', async () => {
    await focusLibrary();
    await switchesBothWays(() => xdotool('key', '--window', main, 'F11'), 'F11');
  });

  test('View\'s full-screen item enters full screen and leaves it again', async () => {
    await focusLibrary();
    await switchesBothWays(chooseFullScreenInViewMenu, 'the View menu');
  });
});
