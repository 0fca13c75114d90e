// The library page in the application's own web view (Chromium 102): the first view, the themes as
// the engine reads them, Settings, a provider key kept by the secret service across a restart,
// and the appearance switch.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchApp } from '../support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../support/cdp.mjs';
import { waitFor } from '../support/desktop.mjs';

const LIBRARY = 'quillo://localhost/app.html';
const key = 'di-e2e-key-7f3a';

/** Launches the application on a data directory and opens a session on its library page. */
async function openLibraryPage(dataDir) {
  const app = launchApp({ dataDir });
  try {
    const pages = await waitForPages(app.port, [LIBRARY], 30000);
    const library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
    await waitForHostBridge(library);
    await waitFor(() => library.evaluate(`document.activeElement?.matches('h1, h2') ?? false`), { what: 'the first view' });
    return { app, library };
  } catch (error) {
    // An application left running would keep the test process, and every file after it, waiting.
    await app.stop();
    throw new Error(`${error.message}\nthe application's output:\n${app.output.stderr.slice(-4000)}`);
  }
}

/** Sets a select as the user would: its value, then its change event. */
const choose = (id, value) => `(() => {
  const select = document.getElementById(${JSON.stringify(id)});
  select.value = ${JSON.stringify(value)};
  select.dispatchEvent(new Event('change', { bubbles: true }));
})()`;

const storedKey = `__QUILLO_HOST__.invoke('load_key', { provider: 'deepinfra' })`;

describe('the library page in the application', () => {
  const dataDir = mkdtempSync(join(tmpdir(), 'quillo-library-'));
  let app;
  let library;

  before(async () => {
    ({ app, library } = await openLibraryPage(dataDir));
  });

  after(async () => {
    await library?.evaluate(`__QUILLO_HOST__.invoke('save_key', { provider: 'deepinfra', key: '' })`).catch(() => {});
    library?.close();
    await app?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  test('starts on the "new" view with the intro focused, as the application', async () => {
    const state = await library.evaluate(`({
      platform: document.documentElement.dataset.platform,
      host: document.documentElement.dataset.host,
      createShown: !document.getElementById('create-view').hidden,
      libraryShown: !document.getElementById('library-view').hidden,
      heading: document.activeElement.textContent,
      introVisible: document.querySelector('.intro').getBoundingClientRect().height > 0,
      installHelp: getComputedStyle(document.querySelector('.install-help')).display,
      nowPlaying: getComputedStyle(document.getElementById('now-playing')).display,
      column: Math.min(640, innerWidth - 48) === document.querySelector('.site-main').getBoundingClientRect().width,
      // The header's emblem is drawn with the page, at the size its image had.
      emblem: (({ width, height }) => width + 'x' + height)(document.querySelector('.brand svg').getBoundingClientRect()),
    })`);
    assert.deepEqual(state, {
      platform: 'mac',
      host: 'app',
      createShown: true,
      libraryShown: false,
      heading: 'Turn articles into audio.',
      introVisible: true,
      installHelp: 'none',
      nowPlaying: 'none',
      column: true,
      emblem: '44x44',
    });
  });

  test('the engine reads the themes: hex colours applied, nothing left that it cannot read', async () => {
    const look = await library.evaluate(`(() => {
      const unreadable = [];
      const walk = (rules) => {
        for (const rule of rules) {
          if (rule instanceof CSSSupportsRule && !CSS.supports(rule.conditionText)) continue;
          if (rule.cssRules) walk(rule.cssRules);
          if (rule.style && /oklch\\(|color-mix\\(/.test(rule.style.cssText)) unreadable.push(rule.selectorText);
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      const done = getComputedStyle(document.getElementById('settings-done'));
      return {
        theme: document.documentElement.dataset.theme,
        page: getComputedStyle(document.body).backgroundColor,
        text: getComputedStyle(document.body).color,
        primary: done.backgroundColor,
        primaryText: done.color,
        // Only names that can resolve on this desktop, in the style kit's order.
        font: getComputedStyle(document.body).fontFamily.split(',')[0],
        otherSystemsFonts: /apple-system|BlinkMacSystemFont|Segoe UI,|Helvetica Neue/.test(getComputedStyle(document.body).fontFamily),
        unreadable,
      };
    })()`);
    assert.deepEqual(look, {
      theme: 'light',
      page: 'rgb(251, 238, 226)',
      text: 'rgb(37, 38, 33)',
      primary: 'rgb(186, 78, 43)',
      primaryText: 'rgb(255, 250, 245)',
      font: 'Roboto',
      otherSystemsFonts: false,
      unreadable: [],
    });
  });

  test('Settings opens; a DeepInfra key typed reaches the secret service and is there again after a restart', async () => {
    await library.evaluate(`document.getElementById('settings-open').click()`);
    assert.equal(await library.evaluate(`document.getElementById('settings').open && document.querySelector('#settings .modal-box').getBoundingClientRect().width > 0`), true);
    await library.evaluate(choose('provider', 'deepinfra'));
    assert.equal(await library.evaluate(`document.getElementById('cloud-settings').hidden`), false);
    await library.evaluate(`document.getElementById('api-key').focus()`);
    await library.send('Input.insertText', { text: key });
    // The secret service can be slow to answer on a busy machine; the wait is for its answer.
    await waitFor(async () => (await library.evaluate(storedKey)) === key, {
      what: 'the key in the secret service',
      timeoutMs: 30000,
    });
    assert.doesNotMatch(await library.evaluate(`JSON.stringify({ ...localStorage })`), new RegExp(key));
    await library.evaluate(`document.getElementById('settings-done').click()`);

    // The test stops the application with SIGTERM, which ends it before the engine writes local
    // storage out, so the provider is chosen again after the restart; the key comes from the store.
    library.close();
    await app.stop();
    ({ app, library } = await openLibraryPage(dataDir));
    await library.evaluate(`document.getElementById('settings-open').click()`);
    await library.evaluate(choose('provider', 'deepinfra'));
    await waitFor(() => library.evaluate(`document.getElementById('api-key').value === ${JSON.stringify(key)}`), {
      what: 'the stored key in the field after the restart',
      timeoutMs: 30000,
    });
    await library.evaluate(`document.getElementById('settings-done').click()`);
    assert.doesNotMatch(app.output.stderr, new RegExp(key));
  });

  test('the appearance switch changes data-theme and the colours at once', async () => {
    await library.evaluate(choose('theme', 'dark'));
    const dark = await library.evaluate(`({ theme: document.documentElement.dataset.theme, page: getComputedStyle(document.body).backgroundColor })`);
    assert.deepEqual(dark, { theme: 'dark', page: 'rgb(22, 22, 20)' });
    await library.evaluate(choose('theme', 'light'));
    assert.equal(await library.evaluate(`document.documentElement.dataset.theme`), 'light');
  });
});
