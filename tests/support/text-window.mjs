// Drives the test helper application (tests/helpers/text_window.cpp) and xdotool on one X
// display: a focused text window to copy from, and the clipboard around it.
import { execFile, spawn } from 'node:child_process';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

const root = resolve(import.meta.dirname, '../..');
const run = promisify(execFile);

/** The helper executable of the test build. */
export const helper = process.env.QUILLO_TEXT_WINDOW ?? join(root, 'build/test/tests/helpers/quillo_test_text_window');

/**
 * The desktop tools for the X display `display` (e.g. ":5").
 * @param {string} display
 */
export function desktopTools(display) {
  const env = { ...process.env, DISPLAY: display };

  /** Starts the helper in a mode that stays running; resolves once it reports "ready". */
  function startHelper(args) {
    const child = spawn(helper, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
    const exited = new Promise((resolveExit) => child.on('exit', resolveExit));
    const running = () => child.exitCode === null && child.signalCode === null;
    const stop = async () => {
      if (running()) child.kill('SIGTERM');
      await exited;
    };
    return new Promise((resolveReady, reject) => {
      let output = '';
      const timer = setTimeout(() => reject(new Error(`helper ${args[0]} not ready`)), 10000);
      child.stdout.on('data', (chunk) => {
        output += chunk;
        const ready = /ready (\d+)/.exec(output);
        if (!ready) return;
        clearTimeout(timer);
        resolveReady({ windowId: ready[1], stop, running });
      });
      child.on('error', reject);
    });
  }

  return {
    /**
     * Opens a text window with `text`, focused, with all of it selected (or nothing); with
     * `primary`, the selection is offered as the PRIMARY selection too.
     * @param {string} text
     * @param {{selected?: boolean, primary?: boolean}} [options]
     */
    async openTextWindow(text, { selected = true, primary = false } = {}) {
      const window = await startHelper(['text-window', text, primary ? 'primary' : selected ? 'all' : 'none']);
      await run('xdotool', ['windowfocus', '--sync', window.windowId], { env });
      return window;
    },

    /**
     * Puts `text` on the clipboard, with `data` under the extra `type`, owned by a helper process
     * that ends once it loses the clipboard (`running()` tells).
     */
    ownClipboard(text, type, data) {
      return startHelper(['clipboard-set', text, type, data]);
    },

    /** The clipboard's plain text, or its data under `type`. */
    async readClipboard(type) {
      const { stdout } = await run(helper, type ? ['clipboard-get', type] : ['clipboard-get'], { env });
      return stdout;
    },

    /** Presses keys, e.g. "alt+super+t". */
    async keyDown(keys) {
      await run('xdotool', ['keydown', keys], { env });
    },

    /** Releases keys pressed with `keyDown`. */
    async keyUp(keys) {
      await run('xdotool', ['keyup', keys], { env });
    },
  };
}
