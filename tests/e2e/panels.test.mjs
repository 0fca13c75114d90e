import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { startModelHub } from '../fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import {
  focusedWindow, holdDisplay, sleep, startCompositor, startTerminal, startWindowManager, waitFor, windowState, windowsByRole,
  x11, xdotool,
} from '../support/desktop.mjs';
import { grabScreen } from '../support/screen-grab.mjs';

// The Xvfb screen is 1440 x 900 and nothing reserves space on it, so the visible frame is the
// whole screen; the idle pill page asks for 64 x 32.
const PILL = { width: 64, height: 32 };
const BOTTOM = { x: (1440 - 64) / 2, y: 900 - 12 - 32 };
const RIGHT = { x: 1440 - 12 - 64, y: (900 - 32) / 2 };

describe('the pill and the zones overlay under a window manager and a compositor', () => {
  let releaseDisplay;
  let manager;
  let compositor;
  let terminal;
  let app;
  let hub;
  let windows;
  const pages = new Map();
  const scratch = mkdtempSync(join(tmpdir(), 'quillo-panels-'));
  const typed = join(scratch, 'typed.txt');

  // The window manager's frames, the top-most first.
  const stackingOrder = async () => [...(await x11('xwininfo', '-root', '-children')).matchAll(/^\s+(0x[0-9a-f]+)/gm)]
    .map((match) => match[1]);
  // The root's child that holds a window: its frame, or the window itself when unmanaged.
  const frameOf = async (id) => {
    const tree = await x11('xwininfo', '-tree', '-id', id);
    const root = /Root window id: (0x[0-9a-f]+)/.exec(tree)[1];
    const parent = /Parent window id: (0x[0-9a-f]+)/.exec(tree)[1];
    return parent === root ? `0x${Number(id).toString(16)}` : parent;
  };

  const center = (state) => [state.x + Math.floor(state.width / 2), state.y + Math.floor(state.height / 2)];

  // Collects the events that reach a page, so that tests can see who received what.
  async function recordEvents(url, names) {
    await pages.get(url).evaluate(`(async () => {
      window.__received = [];
      for (const name of ${JSON.stringify(names)}) {
        await __QUILLO_HOST__.listen(name, (event) => window.__received.push(event));
      }
    })()`);
  }
  const received = (url) => pages.get(url).evaluate('window.__received.splice(0)');

  // The pill page sizes the panel by its mode: wait until it rests idle at the idle size.
  const pillIdle = () => waitFor(async () => {
    const mode = await pages.get(pageUrls[0]).evaluate(`document.getElementById('pill')?.dataset.mode`);
    return mode === 'idle' && (await windowState(windows.pill)).width === PILL.width;
  }, { what: 'the idle pill', timeoutMs: 30000 });

  before(async () => {
    releaseDisplay = await holdDisplay();
    manager = await startWindowManager();
    compositor = await startCompositor();
    terminal = await startTerminal(typed);
    // The pill page prepares its voice at load; with the voice at hand it goes idle.
    hub = await startModelHub();
    app = launchApp();
    const listed = await waitForPages(app.port, pageUrls);
    for (const url of pageUrls) {
      pages.set(url, await PageSession.open(listed.find((page) => page.url === url).webSocketDebuggerUrl));
    }
    windows = await waitFor(async () => {
      const found = await windowsByRole(app.child.pid);
      return found.pill && found.main ? found : null;
    }, { what: 'the pill and the library window' });
    await pillIdle();
  });

  after(async () => {
    for (const page of pages.values()) page.close();
    await app?.stop();
    await hub?.close();
    await terminal?.stop();
    await compositor?.stop();
    await manager?.stop();
    releaseDisplay?.();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('the pill rests at the bottom centre, above other windows, on every workspace', async () => {
    const pill = await windowState(windows.pill);
    assert.deepEqual(pill, { ...BOTTOM, ...PILL, viewable: true });
    const properties = await x11('xprop', '-id', windows.pill, '_NET_WM_STATE', '_NET_WM_DESKTOP', 'WM_HINTS');
    assert.match(properties, /_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_ABOVE/);
    assert.match(properties, /_NET_WM_STATE_SKIP_TASKBAR/);
    assert.match(properties, /_NET_WM_DESKTOP\(CARDINAL\) = 4294967295/);
    assert.match(properties, /accepts input or input focus: False/);

    await xdotool('set_desktop', 1);
    await waitFor(async () => !(await windowState(terminal.window)).viewable, { what: 'the workspace switch' });
    assert.equal((await windowState(windows.pill)).viewable, true, 'the pill shows on the second workspace');
    await xdotool('set_desktop', 0);
    await waitFor(async () => (await windowState(terminal.window)).viewable, { what: 'the first workspace' });
  });

  test('the idle pill is see-through around its rounded shape', async () => {
    const pill = await windowState(windows.pill);
    // One pixel more on each side: the background beside each corner of the window.
    const shot = await grabScreen({ x: pill.x - 1, y: pill.y - 1, width: pill.width + 2, height: pill.height + 2 });
    const [left, right, top, bottom] = [1, pill.width, 1, pill.height];
    for (const [x, y, beside] of [[left, top, left - 1], [right, top, right + 1], [left, bottom, left - 1],
      [right, bottom, right + 1]]) {
      assert.deepEqual(shot.at(x, y), shot.at(beside, y), `the corner at ${x - 1}, ${y - 1} shows what lies behind`);
    }
    // The page paints rgb(37 38 33 / .94): whatever lies behind adds at most 6 % of itself.
    const centre = shot.at(1 + pill.width / 2, 1 + pill.height / 2);
    [37, 38, 33].forEach((channel, i) => {
      assert.ok(centre[i] >= Math.floor(channel * 0.94) && centre[i] <= Math.ceil(channel * 0.94 + 255 * 0.06),
        `the centre ${centre} is the pill's own colour`);
    });
  });

  test('every window of the application carries the product icon', async () => {
    const argb = (r, g, b, a = 255) => ((a << 24) | (r << 16) | (g << 8) | b) >>> 0;
    for (const [role, id] of Object.entries(await windowsByRole(app.child.pid))) {
      const property = await x11('xprop', '-id', id, '-notype', '-f', '_NET_WM_ICON', '32c', '=$0+', '_NET_WM_ICON');
      const values = property.replace(/^_NET_WM_ICON=/, '').split(',').map(Number);
      assert.deepEqual(values.slice(0, 2), [32, 32], `${role} has a 32 x 32 icon`);
      const pixel = (x, y) => values[2 + y * 32 + x];
      assert.equal(pixel(0, 0), 0, `${role}: the icon's corner is clear`);
      assert.equal(pixel(4, 16), argb(0x2b, 0x2d, 0x42), `${role}: the cassette's body`);
      assert.equal(pixel(11, 16), argb(0xf5, 0xb7, 0x3c), `${role}: a reel`);
    }
  });

  test('clicking the pill leaves the focus and the keystrokes with the application in front', async () => {
    await xdotool('windowactivate', '--sync', terminal.window);
    assert.equal(await focusedWindow(), terminal.window);
    const [x, y] = center(await windowState(windows.pill));
    await xdotool('mousemove', '--sync', x, y, 'click', 1);
    await sleep(300);
    assert.equal(await focusedWindow(), terminal.window);
    await xdotool('type', '--delay', 20, 'still here\n');
    await waitFor(() => readFileSync(typed, 'utf8').includes('still here'), { what: 'the typed line' });
    // The click read the terminal's (empty) selection; the pill says so, then rests again.
    await pillIdle();
  });

  test('a drag shows the zones on the overlay, snaps the pill to the nearest zone and saves it', async () => {
    const zonesUrl = 'quillo://localhost/zones.html';
    const pillUrl = 'quillo://localhost/index.html';
    await recordEvents(zonesUrl, ['zones', 'zones-hide']);
    await recordEvents(pillUrl, ['zones', 'zones-hide']);

    const [x, y] = center(await windowState(windows.pill));
    await xdotool('mousemove', '--sync', x, y, 'mousedown', 1);
    assert.equal(await pages.get(pillUrl).evaluate(`__QUILLO_HOST__.invoke('drag_pill', {})`), null);

    // The pill follows the pointer; the overlay covers the screen with the targets.
    for (const [toX, toY] of [[900, 600], [1200, 450], [1390, 300]]) {
      await xdotool('mousemove', '--sync', toX, toY);
      await sleep(60);
    }
    const dragged = await waitFor(async () => {
      const state = await windowState(windows.pill);
      return state.x === 1390 - (x - BOTTOM.x) ? state : null;
    }, { what: 'the pill under the pointer' });
    assert.equal(dragged.y, 300 - (y - BOTTOM.y));
    const overlay = (await windowsByRole(app.child.pid)).zones;
    assert.ok(overlay, 'the overlay window exists');
    assert.deepEqual(await windowState(overlay), { x: 0, y: 0, width: 1440, height: 900, viewable: true });
    const order = await stackingOrder();
    assert.ok(order.indexOf(await frameOf(windows.pill)) < order.indexOf(await frameOf(overlay)),
      'the pill is in front of the overlay');

    await xdotool('mouseup', 1);
    await waitFor(async () => {
      const state = await windowState(windows.pill);
      return state.x === RIGHT.x && state.y === RIGHT.y;
    }, { what: 'the snap to the right zone' });
    const file = join(app.dataDir, 'com.quillo.mac', 'pill-position.json');
    assert.equal(readFileSync(file, 'utf8'), '{"zone":"right","screen":[720,450]}');
    await waitFor(async () => !(await windowState(overlay)).viewable, { what: 'the overlay to hide' });

    const zoneEvents = await received(zonesUrl);
    assert.equal(zoneEvents[0].event, 'zones');
    assert.deepEqual(zoneEvents[0].payload.targets[0], { zone: 'bottom', ...BOTTOM, ...PILL });
    assert.deepEqual(zoneEvents.map((e) => e.payload?.active ?? e.event), ['bottom', 'right', 'zones-hide']);
    assert.deepEqual(await received(pillUrl), [], 'the pill page receives no zones events');
  });

  test('a resize keeps the pill at its zone and the page follows the new size', async () => {
    const pill = pages.get('quillo://localhost/index.html');
    // A size beyond the screen is bounded by the visible frame less the 12-point margins.
    const sizes = [[320, 32, 320, 32], [1e9, 1e9, 1440 - 24, 900 - 24], [56, 32, 56, 32]];
    for (const [askedWidth, askedHeight, width, height] of sizes) {
      assert.equal(await pill.evaluate(
        `__QUILLO_HOST__.invoke('resize_pill', { width: ${askedWidth}, height: ${askedHeight} })`), null);
      // The window manager may apply the new size and the new place in separate steps: the pill
      // is where it belongs once both have landed.
      const expected = { x: 1440 - 12 - width, y: (900 - height) / 2, width, height, viewable: true };
      let state;
      await waitFor(async () => {
        state = await windowState(windows.pill);
        return isDeepStrictEqual(state, expected);
      }, { what: `the pill ${width} x ${height} points at its zone` }).catch(() => {});
      assert.deepEqual(state, expected);
      await waitFor(async () => (await pill.evaluate('innerWidth')) === width, { what: 'the page to follow' });
    }
    assert.equal(app.child.exitCode, null, 'the application still runs');
  });

  test('the overlay lets clicks through to the windows below it while it shows', async () => {
    const pillUrl = 'quillo://localhost/index.html';
    await xdotool('windowactivate', '--sync', windows.main);
    const [x, y] = center(await windowState(windows.pill));
    await xdotool('mousemove', '--sync', x, y, 'mousedown', 1);
    await pages.get(pillUrl).evaluate(`__QUILLO_HOST__.invoke('drag_pill', {})`);
    await xdotool('mousemove', '--sync', 1000, 450);
    const overlay = (await windowsByRole(app.child.pid)).zones;
    await waitFor(async () => (await windowState(overlay)).viewable, { what: 'the overlay' });

    // Released, the overlay stays 180 ms for the page's fade. The application is held still
    // meanwhile, so the overlay is certainly up when the click on the terminal comes, however
    // long these steps take; the click is the X server's and the window manager's affair.
    const [tx, ty] = center(await windowState(terminal.window));
    process.kill(app.child.pid, 'SIGSTOP');
    try {
      await xdotool('mouseup', 1, 'mousemove', '--sync', tx, ty, 'click', 1);
      assert.equal((await windowState(overlay)).viewable, true, 'the click came while the overlay showed');
      await waitFor(async () => (await focusedWindow()) === terminal.window, { what: 'the terminal to take the focus' });
    } finally {
      process.kill(app.child.pid, 'SIGCONT');
    }
    await waitFor(async () => !(await windowState(overlay)).viewable, { what: 'the overlay to hide' });
  });
});
