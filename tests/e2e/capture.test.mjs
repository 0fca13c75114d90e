import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { captureEvents, startCaptureSession } from '../support/capture-events.mjs';

const shortcut = 'alt+super+t';
const extraType = 'application/x-quillo-test';

describe('reading the selection of another X11 application', () => {
  let session;
  let pill;
  let tools;

  before(async () => {
    session = await startCaptureSession();
    ({ pill, tools } = session);
  });

  after(async () => {
    await session?.stop();
  });

  test('the shortcut copies the selection, held modifiers and all, and the clipboard gets its earlier contents back', async () => {
    const earlier = await tools.ownClipboard('earlier clipboard text', extraType, 'earlier extra data');
    const window = await tools.openTextWindow('  \n Read this sentence aloud, please.\t\n ');
    try {
      // The shortcut stays held until the text has arrived, as a user's hand may.
      await tools.keyDown(shortcut);
      const events = await captureEvents(pill);
      await tools.keyUp(shortcut);
      assert.deepEqual(events, [
        { name: 'capture-started', payload: null },
        {
          name: 'speak',
          payload: { text: 'Read this sentence aloud, please.', title: 'Read this sentence aloud, please.', source: null },
        },
      ]);
      assert.equal((await pill.evaluate('window.__capturedText')).at(-1),
        '{"text":"Read this sentence aloud, please.","title":"Read this sentence aloud, please.","source":null}');
      // The helper that owned the clipboard lost it to the copy and is gone: what is read now is
      // what the application put back.
      await earlier.stop();
      assert.equal(await tools.readClipboard(), 'earlier clipboard text');
      assert.equal(await tools.readClipboard(extraType), 'earlier extra data');
    } finally {
      await window.stop();
      await earlier.stop();
    }
  });

  test('with nothing selected the capture fails as empty and leaves the clipboard with its owner', async () => {
    const earlier = await tools.ownClipboard('still here', extraType, 'x');
    const window = await tools.openTextWindow('nothing of this is selected', { selected: false });
    try {
      await tools.keyDown(shortcut);
      await tools.keyUp(shortcut);
      const events = await captureEvents(pill);
      assert.deepEqual(events, [
        { name: 'capture-started', payload: null },
        { name: 'capture-failed', payload: { code: 'empty', message: 'Select some text first.' } },
      ]);
      assert.equal(await tools.readClipboard(), 'still here');
    } finally {
      await window.stop();
      await earlier.stop();
    }
  });

  test('an empty clipboard is empty again after the copy', async () => {
    const window = await tools.openTextWindow('copied but not kept');
    try {
      await tools.keyDown(shortcut);
      await tools.keyUp(shortcut);
      const events = await captureEvents(pill);
      assert.equal(events.at(-1).name, 'speak');
      assert.equal(events.at(-1).payload.text, 'copied but not kept');
      assert.equal(await tools.readClipboard(), '');
    } finally {
      await window.stop();
    }
  });
});
