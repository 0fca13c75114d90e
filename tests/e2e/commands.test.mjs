import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { waitFor } from '../support/desktop.mjs';

const PILL = 'quillo://localhost/index.html';
const LIBRARY = 'quillo://localhost/app.html';

describe('pages reach the native commands through the bridge', () => {
  let app;
  let pill;
  let library;

  before(async () => {
    app = launchApp();
    const pages = await waitForPages(app.port, [PILL, LIBRARY]);
    pill = await PageSession.open(pages.find((p) => p.url === PILL).webSocketDebuggerUrl);
    library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
    await waitForHostBridge(pill);
    await waitForHostBridge(library);
  });

  after(async () => {
    pill?.close();
    library?.close();
    await app?.stop();
  });

  const invoke = (page, name, args) =>
    page.evaluate(`globalThis.__QUILLO_HOST__.invoke(${JSON.stringify(name)}, ${JSON.stringify(args)})
      .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }))`);

  test('log writes the message to standard error with the pill prefix', async () => {
    assert.deepEqual(await invoke(pill, 'log', { message: 'from the pill page' }), { ok: true, value: null });
    await waitFor(() => /^\[pill\] from the pill page$/m.test(app.output.stderr), { what: 'the line on standard error' });
  });

  test('log keeps a line one line of visible text, and bounded', async () => {
    assert.deepEqual(await invoke(pill, 'log', { message: 'one\ntwo\u0000three\u001b[2J\u202Eback' }), { ok: true, value: null });
    await waitFor(() => app.output.stderr.includes('[pill] one\\ntwo\\x00three\\x1b[2J\\u202eback\n'), { what: 'the escaped line' });
    assert.deepEqual(await invoke(pill, 'log', { message: `start ${'y'.repeat(20_000_000)}` }), { ok: true, value: null });
    const line = await waitFor(() => app.output.stderr.split('\n').find((text) => text.startsWith('[pill] start ')), { what: 'the long line' });
    assert.equal(line, `[pill] start ${'y'.repeat(1993)}\u2026`);
  });

  test('provider keys are kept by the secret service, trimmed, and never echoed to standard error', async () => {
    assert.deepEqual(await invoke(library, 'load_key', { provider: 'elevenlabs' }), { ok: true, value: '' });
    assert.deepEqual(await invoke(library, 'save_key', { provider: 'elevenlabs', key: ' el-secret-42 ' }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await invoke(pill, 'load_key', { provider: 'elevenlabs' }), { ok: true, value: 'el-secret-42' });
    assert.deepEqual(await invoke(library, 'save_key', { provider: 'elevenlabs', key: '\n\t ' }), { ok: true, value: null });
    assert.deepEqual(await invoke(library, 'load_key', { provider: 'elevenlabs' }), { ok: true, value: '' });
    assert.doesNotMatch(app.output.stderr, /el-secret-42/);
  });

  test('set_busy and update_ready answer null, and a mistyped busy is refused', async () => {
    assert.deepEqual(await invoke(pill, 'set_busy', { busy: true }), { ok: true, value: null });
    assert.deepEqual(await invoke(pill, 'set_busy', { busy: false }), { ok: true, value: null });
    assert.deepEqual(await invoke(library, 'update_ready', {}), { ok: true, value: null });
    assert.deepEqual(await invoke(pill, 'set_busy', { busy: 'yes' }), {
      ok: false,
      error:
        'invalid args `busy` for command `set_busy`: [json.exception.type_error.302] type must be boolean, but is string',
    });
  });

  test('errors come back as the command surface words them', async () => {
    assert.deepEqual(await invoke(library, 'load_key', { provider: 'DeepInfra' }), {
      ok: false,
      error: 'Unknown provider: DeepInfra',
    });
    assert.deepEqual(await invoke(pill, 'log', {}), {
      ok: false,
      error: 'invalid args `message` for command `log`: command log missing required key message',
    });
    assert.deepEqual(await invoke(pill, 'hide', {}), { ok: false, error: 'Command hide not found' });
    assert.deepEqual(await invoke(pill, `hide${'x'.repeat(1_000_000)}`, {}), {
      ok: false,
      error: `Command hide${'x'.repeat(75)}\u2026 not found`,
    });
    // A lone surrogate is no text: the JSON reader's own error, not a missing key.
    const lone = await invoke(library, 'load_key', { provider: '\ud800' });
    assert.equal(lone.ok, false);
    assert.match(lone.error,
      /^invalid args `provider` for command `load_key`: \[json\.exception\.parse_error\.101\] .*surrogate U\+D800/);
  });

  test('a question whose title stops inside a character answers an error and the application goes on', async () => {
    // Half of an emoji before the closing quote: the reader's error quotes the bytes it stopped in.
    for (const message of ['Remove “\ud83d”?', `Remove “${'x'.repeat(100_000)}\udc00”?`]) {
      const answer = await invoke(library, 'ask', { message, ok: 'Remove' });
      assert.equal(answer.ok, false);
      assert.match(answer.error, /^invalid args `message` for command `ask`: /);
      assert.ok(answer.error.length < 1000, `${answer.error.length} characters`);
    }
    assert.deepEqual(await invoke(pill, 'log', { message: 'still here' }), { ok: true, value: null });
    assert.equal(app.child.exitCode, null);
  });
});

test('without a reachable secret service the key commands answer an error, never a stand-in', async () => {
  const app = launchApp({ env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/quillo-bus' } });
  try {
    const pages = await waitForPages(app.port, [LIBRARY]);
    const library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
    await waitForHostBridge(library);
    const answers = await library.evaluate(`(async () => {
      const settle = (p) => p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
      return [
        await settle(__QUILLO_HOST__.invoke('save_key', { provider: 'deepinfra', key: 'sk-offline' })),
        await settle(__QUILLO_HOST__.invoke('load_key', { provider: 'deepinfra' })),
      ];
    })()`);
    library.close();
    for (const answer of answers) {
      assert.equal(answer.ok, false);
      assert.equal(typeof answer.error, 'string');
      assert.ok(answer.error.length > 0);
    }
  } finally {
    await app.stop();
  }
});
