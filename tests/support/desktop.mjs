// The pieces of a desktop that some end-to-end tests need on the private X display: a window
// manager (openbox), a compositor (xcompmgr), a tray host (trayer), ordinary X11 windows, and
// xdotool, xprop and xwininfo to drive and inspect them.
import { execFile, spawn } from 'node:child_process';
import { closeSync, openSync, readFileSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Runs an X11 tool and gives its standard output. */
export async function x11(tool, ...args) {
  const { stdout } = await run(tool, args.map(String));
  return stdout;
}

/** Runs xdotool with the given arguments. */
export function xdotool(...args) {
  return x11('xdotool', ...args);
}

/** Polls `check` until it gives a truthy value, which it returns. */
export async function waitFor(check, { timeoutMs = 10000, intervalMs = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

/** Whether the process `pid` is still running. */
export function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * Waits until this test file has the display to itself, and gives the function that hands it
 * back. The application runs once per user and the pointer, the focus and the window manager
 * belong to the whole display, so test files that start the application take turns.
 */
export async function holdDisplay() {
  const lock = join(tmpdir(), `quillo-display${(process.env.DISPLAY ?? '').replace(/[^0-9.]/g, '')}.lock`);
  await waitFor(() => {
    try {
      const fd = openSync(lock, 'wx');
      writeSync(fd, String(process.pid));
      closeSync(fd);
      return true;
    } catch {
      // A holder that died without handing the display back leaves its lock behind.
      let holder = 0;
      try {
        holder = Number(readFileSync(lock, 'utf8'));
      } catch {
        // Handed back just now.
      }
      if (holder && !alive(holder)) rmSync(lock, { force: true });
      return false;
    }
  }, { timeoutMs: 15 * 60 * 1000, intervalMs: 100, what: 'the display' });
  return () => rmSync(lock, { force: true });
}

/** Resolves after `ms` milliseconds. */
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function startProcess(command, args) {
  const child = spawn(command, args, { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    child,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

async function rootProperty(name) {
  return x11('xprop', '-root', name).catch(() => '');
}

/** Starts openbox and waits until it manages the screen. */
export async function startWindowManager() {
  const manager = startProcess('openbox', ['--sm-disable']);
  await waitFor(async () => /window id/.test(await rootProperty('_NET_SUPPORTING_WM_CHECK')), {
    what: 'the window manager',
  });
  return manager;
}

/** Starts xcompmgr, which owns the compositing selection from its first moments. */
export async function startCompositor() {
  const compositor = startProcess('xcompmgr', []);
  await sleep(300);
  return compositor;
}

/** Starts trayer as a system-tray host along the top edge, reserving 24 points there. */
export async function startTrayHost() {
  const tray = startProcess('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request',
    '--height', '24', '--SetDockType', 'true', '--SetPartialStrut', 'true', '--transparent', 'false']);
  await waitFor(async () => (await xdotool('search', '--classname', 'trayer').catch(() => '')).trim(), {
    what: 'the tray host',
  });
  return tray;
}

/** Starts an xterm whose keystrokes end up in `file` (line by line). */
export async function startTerminal(file, geometry = '60x10+40+60') {
  const terminal = startProcess('xterm', ['-geometry', geometry, '-title', 'typing-target', '-e', 'sh', '-c',
    // Without signal keys: a stray Control+C must not end the shell that records the keys.
    `stty -isig; cat > '${file}'`]);
  const id = await waitFor(async () => (await xdotool('search', '--onlyvisible', '--name', '^typing-target$')
    .catch(() => '')).trim(), { what: 'the terminal' });
  return { ...terminal, window: id.split('\n')[0] };
}

/** The application's windows by their role (the window label), once each has been created. */
export async function windowsByRole(pid) {
  const ids = (await xdotool('search', '--pid', pid).catch(() => '')).trim().split('\n').filter(Boolean);
  const byRole = {};
  for (const id of ids) {
    const role = /"(.*)"/.exec(await x11('xprop', '-id', id, 'WM_WINDOW_ROLE').catch(() => ''))?.[1];
    if (role) byRole[role] = id;
  }
  return byRole;
}

/** Where a window is on the screen and whether it is mapped and viewable. */
export async function windowState(id) {
  const info = await x11('xwininfo', '-id', id);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
    viewable: /Map State: IsViewable/.test(info),
  };
}

/** The window that has the keyboard focus. */
export async function focusedWindow() {
  return (await xdotool('getwindowfocus')).trim();
}
