import assert from 'node:assert/strict';
import { lstatSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { exitWithin, launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, waitForPages } from '../support/cdp.mjs';
import { holdDisplay } from '../support/desktop.mjs';

describe('the application serves its three pages from the executable', () => {
  let app;
  let sessions;
  let releaseDisplay;

  before(async () => {
    releaseDisplay = await holdDisplay();
    app = launchApp();
    const pages = await waitForPages(app.port, pageUrls);
    sessions = new Map();
    for (const url of pageUrls) {
      const page = pages.find((p) => p.url === url);
      sessions.set(url, await PageSession.open(page.webSocketDebuggerUrl));
    }
  });

  after(async () => {
    for (const session of sessions?.values() ?? []) session.close();
    await app?.stop();
    releaseDisplay?.();
  });

  test('each window loads its page with its module, style sheet and the host bridge; only the overlay is hidden', async () => {
    for (const url of pageUrls) {
      const page = sessions.get(url);
      const state = await page.evaluate(`(async () => {
        if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, { once: true }));
        return {
          host: document.documentElement.dataset.host,
          modules: [...document.querySelectorAll('script[type=module]')].map((s) => s.getAttribute('src')),
          sheets: document.styleSheets.length,
          hidden: document.visibilityState,
          policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null,
        };
      })()`);
      assert.equal(state.host, 'app', `${url} ran its module with the bridge present`);
      assert.ok(state.modules.every((src) => src.startsWith('/assets/')), `${url} loads built modules`);
      assert.ok(state.sheets >= 1, `${url} has its style sheet`);
      const shown = url.endsWith('/zones.html') ? 'hidden' : 'visible';
      assert.equal(state.hidden, shown, `${url} is in a ${shown} window`);
      assert.match(state.policy, /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src/);
    }
  });

  test('the library page also runs the appearance script served at /theme.js', async () => {
    const page = sessions.get('quillo://localhost/app.html');
    const served = await page.evaluate(`(async () => {
      const response = await new Promise((resolve) => {
        const xhr = new XMLHttpRequest();
        xhr.open('GET', '/theme.js');
        xhr.onload = () => resolve({ status: xhr.status, type: xhr.getResponseHeader('content-type'), text: xhr.responseText });
        xhr.onerror = () => resolve(null);
        xhr.send();
      });
      return { response, inHead: !!document.head.querySelector('script[src="/theme.js"]') };
    })()`);
    assert.equal(served.inHead, true);
    assert.match(served.response.type, /javascript/);
    assert.match(served.response.text, /quillo-theme/);
  });

  test('the runtime WebAssembly is served whole with its content type', async () => {
    const page = sessions.get('quillo://localhost/index.html');
    const answer = await page.evaluate(`new Promise((resolve) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', '/runtime/ort-wasm-simd-threaded.jsep.wasm');
      xhr.responseType = 'arraybuffer';
      xhr.onload = () => resolve({ type: xhr.getResponseHeader('content-type'), size: xhr.response.byteLength,
        magic: [...new Uint8Array(xhr.response, 0, 4)] });
      xhr.onerror = () => resolve(null);
      xhr.send();
    })`);
    assert.equal(answer.type, 'application/wasm');
    assert.ok(answer.size > 1_000_000);
    assert.deepEqual(answer.magic, [0, 0x61, 0x73, 0x6d]);
  });

  test('scripts from outside the own origin and inline scripts are blocked by the policy', async () => {
    const page = sessions.get('quillo://localhost/index.html');
    const blocked = await page.evaluate(`new Promise((resolve) => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const inline = document.createElement('script');
      inline.textContent = 'window.__inlineRan = true';
      document.head.append(inline);
      setTimeout(() => resolve({ ran: window.__inlineRan === true, violations }), 200);
    })`);
    assert.equal(blocked.ran, false);
    assert.ok(blocked.violations.some((d) => d.startsWith('script-src')));
  });

  test('a second launch hands over and exits 0 while the first keeps running', async () => {
    // The channel is the user's own: in the runtime directory, nothing in the shared temporary one.
    const channel = `com.quillo.mac-${process.getuid()}`;
    assert.equal(lstatSync(join(app.env.XDG_RUNTIME_DIR, channel)).isSocket(), true);
    assert.deepEqual(readdirSync(app.env.TMPDIR).filter((name) => name.startsWith('com.quillo')), []);

    const second = launchApp({ dataDir: app.dataDir, port: app.port + 1000 });
    const { code } = await exitWithin(second, 10000);
    assert.equal(code, 0);
    assert.equal(app.child.exitCode, null, 'the first instance is still running');
  });
});

test('a configuration that cannot be built ends the process with status 101', async () => {
  const app = launchApp({ env: { QUILLO_TEST_BREAK_CONFIG: '1' } });
  const { code } = await exitWithin(app, 10000);
  await app.stop();
  assert.equal(code, 101);
  assert.match(app.output.stderr, /failed to create the generated configuration/);
});

test('a runtime folder too deep for a socket path: the application starts, and a second launch still hands over', async () => {
  const releaseDisplay = await holdDisplay();
  const dataDir = mkdtempSync(join(tmpdir(), 'quillo-data-'));
  // With the channel's name, a path longer than the 108 bytes a socket address holds.
  const runtimeDir = join(dataDir, 'r'.repeat(120));
  mkdirSync(runtimeDir, { mode: 0o700 });
  const first = launchApp({ dataDir, env: { XDG_RUNTIME_DIR: runtimeDir } });
  try {
    await waitForPages(first.port, pageUrls);
    assert.equal(first.child.exitCode, null, first.output.stderr);
    const second = launchApp({ dataDir, port: first.port + 1000, env: { XDG_RUNTIME_DIR: runtimeDir } });
    const { code } = await exitWithin(second, 10000);
    assert.equal(code, 0);
    assert.equal(first.child.exitCode, null, 'the first instance is still running');
  } finally {
    await first.stop();
    rmSync(dataDir, { recursive: true, force: true });
    releaseDisplay();
  }
});
