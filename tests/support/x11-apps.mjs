// Real X11 applications to read a selection from: xterm, Debian's chromium and mousepad (a GTK
// editor), each started on one display, plus xsel to see the selections as any client does.
import { execFile, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { chromiumArgs, chromiumPath } from './chromium.mjs';
import { waitFor } from './desktop.mjs';

const run = promisify(execFile);

/**
 * The applications for the X display `display` (e.g. ":5"); files go into `scratch`.
 * @param {string} display
 * @param {string} scratch
 */
export function x11Apps(display, scratch) {
  const env = { ...process.env, DISPLAY: display };
  const tool = async (name, ...args) => (await run(name, args.map(String), { env })).stdout;
  const primary = () => tool('xsel', '--primary', '--output').catch(() => '');

  /** Starts `command` and waits for its first visible window named `title`. */
  async function startWindow(command, args, title, extraEnv = {}) {
    const child = spawn(command, args, { env: { ...env, ...extraEnv }, stdio: 'ignore' });
    const exited = new Promise((resolveExit) => child.on('exit', resolveExit));
    const stop = async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    };
    try {
      // Generous: a browser starts slowly on a loaded machine.
      const found = await waitFor(
        async () => (await tool('xdotool', 'search', '--onlyvisible', '--name', title).catch(() => '')).trim(),
        { timeoutMs: 60_000, intervalMs: 100, what: `the window "${title}"` },
      );
      const window = found.split('\n')[0];
      await tool('xdotool', 'windowfocus', '--sync', window);
      return { window, stop };
    } catch (error) {
      await stop();
      throw error;
    }
  }

  return {
    /** PRIMARY's text as another client reads it (UTF8_STRING); empty without an owner. */
    primary,

    /**
     * The clipboard's text as xsel reads it (UTF8_STRING): GTK gives its MIME text targets
     * CRLF line ends, which the helper's Qt would read.
     */
    clipboard: () => tool('xsel', '--clipboard', '--output').catch(() => ''),

    /** Presses keys in the focused window, e.g. "ctrl+a". */
    key: (keys) => tool('xdotool', 'key', '--clearmodifiers', keys),

    /**
     * An xterm running `script` (sh) with `vars` in its environment, focused.
     * @param {string} script
     * @param {Record<string, string>} vars
     */
    async xterm(script, vars = {}) {
      const title = `quillo-xterm-${Date.now()}`;
      const terminal = await startWindow('xterm', ['-geometry', '80x10+300+300', '-title', title, '-e', 'sh', '-c', script],
        `^${title}$`, vars);
      return {
        ...terminal,
        /**
         * Selects the terminal's first line with a triple click, until PRIMARY holds `line` (xterm
         * adds the line's end).
         */
        async selectFirstLine(line) {
          await waitFor(async () => {
            await tool('xdotool', 'mousemove', '--window', terminal.window, 30, 8, 'click', '--repeat', 3, '--delay', 60, 1);
            return (await primary()) === `${line}\n`;
          }, { timeoutMs: 20_000, intervalMs: 200, what: 'the selected line' });
        },
      };
    },

    /** Debian's chromium showing `html` as an application window, focused. */
    async chromium(html) {
      const title = `quillo-page-${Date.now()}`;
      const page = join(scratch, `${title}.html`);
      writeFileSync(page, html.replace('<head>', `<head><title>${title}</title>`));
      return startWindow(chromiumPath, [...chromiumArgs, `--user-data-dir=${join(scratch, `${title}-profile`)}`,
        `--app=file://${page}`], `^${title}$`);
    },

    /** mousepad editing a file holding `text`, focused. */
    async mousepad(text) {
      const name = `quillo-note-${Date.now()}.txt`;
      writeFileSync(join(scratch, name), text);
      return startWindow('mousepad', [join(scratch, name)], name);
    },
  };
}
