// The shortcut on real X11 applications: what the user selected there is read as the
// application offers it (the PRIMARY selection), with no key pressed in their window and the
// clipboard left alone; a terminal's running job is never interrupted.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { captureEvents, startCaptureSession } from '../support/capture-events.mjs';
import { alive, waitFor } from '../support/desktop.mjs';
import { x11Apps } from '../support/x11-apps.mjs';

const shortcut = 'alt+super+t';
const line = 'Read this line from the terminal: 42 words & "quotes".';
const lineItem = { text: line, title: 'Read this line from the terminal: 42 words\u2026', source: null };

/** The title the pages get for `text`: its first eight words, "…" when more follow. */
function titleOf(text) {
  const words = text.split(/\s+/).filter(Boolean);
  return words.slice(0, 8).join(' ') + (words.length > 8 ? '\u2026' : '');
}

describe('reading the selection of real X11 applications', () => {
  let session;
  let pill;
  let tools;
  let apps;
  let scratch;

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'quillo-capture-apps-'));
    session = await startCaptureSession();
    ({ pill, tools } = session);
    apps = x11Apps(session.display.display, scratch);
  });

  after(async () => {
    await session?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  async function pressShortcut() {
    await tools.keyDown(shortcut);
    await tools.keyUp(shortcut);
    return captureEvents(pill);
  }

  test('a line selected in xterm is read exactly, and the clipboard stays with its owner', async () => {
    const earlier = await tools.ownClipboard('earlier clipboard text', 'text/x-quillo-test', 'x');
    const terminal = await apps.xterm('printf "%s\\n" "$QUILLO_LINE"; exec sleep 120', { QUILLO_LINE: line });
    try {
      await terminal.selectFirstLine(line);
      assert.deepEqual(await pressShortcut(), [
        { name: 'capture-started', payload: null },
        { name: 'speak', payload: lineItem },
      ]);
      // Any copy would have taken the clipboard from its owner, which then ends.
      assert.equal(earlier.running(), true);
      assert.equal(await tools.readClipboard(), 'earlier clipboard text');
    } finally {
      await terminal.stop();
      await earlier.stop();
    }
  });

  test('in a terminal running a command the shortcut reads the selected line and never interrupts the command', async () => {
    const pidFile = join(scratch, 'job.pid');
    const doneFile = join(scratch, 'job.done');
    const terminal = await apps.xterm(
      'echo $$ > "$QUILLO_PID"; printf "%s\\n" "$QUILLO_LINE"; sleep 15; echo finished; echo finished > "$QUILLO_DONE"; exec sleep 120',
      { QUILLO_LINE: line, QUILLO_PID: pidFile, QUILLO_DONE: doneFile },
    );
    try {
      const job = Number(await waitFor(() => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim(), { what: 'the job' }));
      // Nothing selected anywhere: no application offers a selection, and the terminal has no copy
      // key that could not also be its interrupt key.
      assert.equal(await apps.primary(), '');
      assert.deepEqual(await pressShortcut(), [
        { name: 'capture-started', payload: null },
        { name: 'capture-failed', payload: { code: 'empty', message: 'Select some text first.' } },
      ]);
      assert.equal(alive(job), true, 'the job survives a shortcut with nothing selected');

      await terminal.selectFirstLine(line);
      assert.deepEqual(await pressShortcut(), [
        { name: 'capture-started', payload: null },
        { name: 'speak', payload: lineItem },
      ]);
      assert.equal(alive(job), true, 'the job survives the read');
      // The command runs to its end.
      await waitFor(() => existsSync(doneFile) && readFileSync(doneFile, 'utf8') === 'finished\n', {
        timeoutMs: 60_000,
        what: 'the command to finish',
      });
    } finally {
      await terminal.stop();
    }
  });

  // Control+A selects everything in the application; the text read must be what the application
  // itself copies with Control+C afterwards.
  const selectAllCases = [
    {
      name: "Debian's chromium showing a page",
      open: () => apps.chromium(`<!doctype html><html><head></head><body><h1>A page to read</h1>
        <p>First paragraph with <b>bold</b> words, caf\u00e9 and more.</p><ul><li>one</li><li>two</li></ul></body></html>`),
      includes: 'First paragraph with bold words',
    },
    {
      name: 'mousepad (GTK) editing a note',
      open: () => apps.mousepad('First line of the note\n  an indented second line, caf\u00e9\n\nthird line after a blank one\n'),
      includes: 'an indented second line',
    },
  ];
  for (const { name, open, includes } of selectAllCases) {
    test(`${name}: Control+A, then the shortcut reads what the application copies`, async () => {
      const earlier = await tools.ownClipboard('earlier clipboard text', 'text/x-quillo-test', 'x');
      const window = await open();
      try {
        await apps.key('ctrl+a');
        await waitFor(async () => (await apps.primary()).includes(includes), { what: 'the selection' });
        const events = await pressShortcut();
        assert.equal(events.at(-1).name, 'speak', JSON.stringify(events));
        assert.equal(earlier.running(), true, 'the clipboard is left with its owner');

        await apps.key('ctrl+c');
        await waitFor(() => !earlier.running(), { what: "the application's copy" });
        const copied = await apps.clipboard();
        assert.ok(copied.includes(includes), copied);
        assert.deepEqual(events, [
          { name: 'capture-started', payload: null },
          { name: 'speak', payload: { text: copied.trim(), title: titleOf(copied), source: null } },
        ]);
      } finally {
        await window.stop();
        await earlier.stop();
      }
    });
  }
});
