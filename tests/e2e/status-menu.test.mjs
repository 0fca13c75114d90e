import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { exitWithin, launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import {
  holdDisplay, sleep, startTrayHost, startWindowManager, waitFor, windowState, windowsByRole, x11, xdotool,
} from '../support/desktop.mjs';

const LIBRARY = 'quillo://localhost/app.html';
const PILL = 'quillo://localhost/index.html';

describe('the status-bar item and the library window under a window manager with a tray host', () => {
  let releaseDisplay;
  let manager;
  let tray;
  let app;
  let windows;
  let icon;
  const pages = new Map();

  const viewable = async (id) => (await windowState(id)).viewable;

  // The menu is the application's one shown window that the window manager leaves alone and
  // that is none of the configured windows (those carry their label as role).
  const menuShows = async () => {
    const ids = (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n');
    for (const id of ids.filter(Boolean)) {
      const info = await x11('xwininfo', '-all', '-id', id).catch(() => '');
      if (!/Map State: IsViewable/.test(info) || !/Override Redirect State: yes/.test(info)) continue;
      if (/not found/.test(await x11('xprop', '-id', id, 'WM_WINDOW_ROLE'))) return true;
    }
    return false;
  };

  // Opens the status-bar menu with a left click and chooses an entry with the keyboard once the
  // menu is up: keys sent before would go to whichever window has the focus.
  async function chooseInStatusMenu(keys) {
    await xdotool('mousemove', '--sync', icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2),
      'click', 1);
    await waitFor(menuShows, { what: 'the status-bar menu' });
    await xdotool('key', '--delay', 50, ...keys);
  }

  before(async () => {
    releaseDisplay = await holdDisplay();
    manager = await startWindowManager();
    app = launchApp();
    const listed = await waitForPages(app.port, pageUrls);
    for (const url of [LIBRARY, PILL]) {
      pages.set(url, await PageSession.open(listed.find((page) => page.url === url).webSocketDebuggerUrl));
    }
    windows = await waitFor(async () => {
      const found = await windowsByRole(app.child.pid);
      return found.pill && found.main ? found : null;
    }, { what: 'the pill and the library window' });
    // The tray host comes after the application: the status-bar item docks when it appears.
    tray = await startTrayHost();
    icon = await waitFor(async () => {
      const ids = (await xdotool('search', '--pid', app.child.pid)).trim().split('\n');
      for (const id of ids) {
        if (!/not found/.test(await x11('xprop', '-id', id, 'WM_WINDOW_ROLE'))) continue;
        const state = await windowState(id);
        if (state.viewable) return state;
      }
      return null;
    }, { what: 'the status-bar item in the tray' });
  });

  after(async () => {
    for (const page of pages.values()) page.close();
    await app?.stop();
    await tray?.stop();
    await manager?.stop();
    releaseDisplay?.();
  });

  test('closing the library window hides it while its page keeps running; "Open Quillo" brings it back', async () => {
    assert.equal(await viewable(windows.main), true, 'a first start shows the library window');
    const library = pages.get(LIBRARY);
    await library.evaluate('window.__ticks = 0; setInterval(() => window.__ticks++, 20); 0');

    await xdotool('windowactivate', '--sync', windows.main);
    await xdotool('key', 'alt+F4');
    await waitFor(async () => !(await viewable(windows.main)), { what: 'the library window to hide' });
    const ticks = await library.evaluate('window.__ticks');
    await waitFor(async () => (await library.evaluate('window.__ticks')) > ticks + 5, { what: 'the hidden page to run' });
    assert.equal(app.child.exitCode, null);

    await chooseInStatusMenu(['Down', 'Return']);
    await waitFor(() => viewable(windows.main), { what: '"Open Quillo" to show the library window' });
    assert.ok((await library.evaluate('window.__ticks')) > ticks, 'the same page, not a reloaded one');
  });

  test('the Close Window item of the library window\'s menu bar hides it as well', async () => {
    await xdotool('windowactivate', '--sync', windows.main);
    await xdotool('key', 'ctrl+w');
    await waitFor(async () => !(await viewable(windows.main)), { what: 'Close Window to hide the library window' });
    await chooseInStatusMenu(['Down', 'Return']);
    await waitFor(() => viewable(windows.main), { what: 'the library window again' });
  });

  test('without a compositor a drag moves and snaps the pill but never shows the black overlay', async () => {
    const before = await windowState(windows.pill);
    const [x, y] = [before.x + 20, before.y + 10];
    await xdotool('mousemove', '--sync', x, y, 'mousedown', 1);
    await pages.get(PILL).evaluate(`__QUILLO_HOST__.invoke('drag_pill', {})`);
    for (const [toX, toY] of [[600, 600], [200, 500], [60, 440]]) {
      await xdotool('mousemove', '--sync', toX, toY);
      await sleep(60);
    }
    await waitFor(async () => (await windowState(windows.pill)).x === 40, { what: 'the pill under the pointer' });
    const overlay = (await windowsByRole(app.child.pid)).zones;
    if (overlay) assert.equal(await viewable(overlay), false);
    await xdotool('mouseup', 1);
    // The tray host reserves 24 points at the top: the visible frame is 1440 x 876 from y 24.
    await waitFor(async () => {
      const state = await windowState(windows.pill);
      return state.x === 12 && state.y === 24 + (876 - 32) / 2;
    }, { what: 'the snap to the left zone' });
    const file = join(app.dataDir, 'com.quillo.mac', 'pill-position.json');
    assert.equal(readFileSync(file, 'utf8'), '{"zone":"left","screen":[720,450]}');
  });

  test('"Quit Quillo" ends the process with status 0 after one accessibility line', async () => {
    await chooseInStatusMenu(['Up', 'Return']);
    const { code } = await exitWithin(app, 10000);
    assert.equal(code, 0);
    assert.equal(app.output.stderr.match(/^accessibility trusted: (true|false)$/gm)?.length, 1);
  });
});
