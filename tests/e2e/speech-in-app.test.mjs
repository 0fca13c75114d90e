import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startModelHub } from '../fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../support/app.mjs';
import { PageSession, pageWorkers, waitForPages } from '../support/cdp.mjs';
import { waitForPillMode, watchPill } from '../support/pill-watch.mjs';
import { wasmThreadCount } from '../../web/speech/speech-runtime.js';

const runtimeLoader = 'quillo://localhost/runtime/ort-wasm-simd-threaded.mjs';
let hub;
let dataDir;

before(async () => {
  hub = await startModelHub();
  dataDir = mkdtempSync(join(tmpdir(), 'quillo-speech-'));
});

after(async () => {
  await hub?.close();
  rmSync(dataDir, { recursive: true, force: true });
});

/** Starts the application on `dataDir` and waits until the pill has prepared and warmed its voice. */
async function startedPill() {
  const app = launchApp({ dataDir });
  const pages = await waitForPages(app.port, pageUrls);
  const pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
  await watchPill(pill);
  const shown = await waitForPillMode(pill, 'idle');
  for (let tries = 0; !/\[pill\] warm: \d+ms/.test(app.output.stderr); tries += 1) {
    assert.ok(tries < 2400, `the voice was never warmed:\n${app.output.stderr}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return { app, pill, shown };
}

test('the pill prepares the voice in its web view with WebAssembly threads, from the hub once', async () => {
  const first = await startedPill();
  try {
    assert.match(first.app.output.stderr, /\[pill\] prepared: \{"id":1,"type":"ready","backend":"wasm"/);
    // The engine has no WebGPU: the GPU path the voice asks for first gives way to the CPU
    // without a word to the user.
    assert.equal(await first.pill.evaluate(`'gpu' in navigator`), false);
    assert.match(first.app.output.stderr, /\[pill\] voice: \{"id":1,"type":"fallback"\}/);
    assert.deepEqual(first.shown.filter((entry) => entry.startsWith('message')), []);
    const downloaded = [...hub.requests];
    assert.ok(downloaded.some((path) => path.endsWith('/onnx/model_quantized.onnx')));
    assert.ok(downloaded.some((path) => path.endsWith('/voices/af_heart.bin')));
    const speechWorker = (url) => /\/assets\/speech\.worker-[\w-]+\.js$/.test(url);
    // The runtime asks for threads by the machine's cores: one on a machine of two, and then it
    // starts no thread of its own.
    const cores = await first.pill.evaluate('navigator.hardwareConcurrency');
    const threaded = wasmThreadCount({ SharedArrayBuffer, navigator: { hardwareConcurrency: cores } }) > 1;
    assert.equal(await first.pill.evaluate(`typeof SharedArrayBuffer`), 'function', 'the web view shares memory between threads');
    const workers = await pageWorkers(first.pill, (urls) => urls.some(speechWorker) && (!threaded || urls.includes(runtimeLoader)));
    assert.ok(workers.some(speechWorker), workers.join(', '));
    assert.equal(workers.includes(runtimeLoader), threaded, `the runtime runs threads of its own on ${cores} cores: ${workers.join(', ')}`);
  } finally {
    first.pill.close();
    await first.app.stop();
  }

  // The next start reads every file from Cache Storage.
  const before = hub.requests.length;
  const second = await startedPill();
  try {
    assert.deepEqual(hub.requests.slice(before), []);
  } finally {
    second.pill.close();
    await second.app.stop();
  }
});
