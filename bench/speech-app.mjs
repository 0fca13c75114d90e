// The speech worker in the application's own web view (Qt WebEngine), with the tiny voice from
// the loopback hub: the pill's "prepare" cold and from Cache Storage, and the runtime's threads.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/speech-app.mjs
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startModelHub } from '../tests/fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../tests/support/app.mjs';
import { PageSession, pageWorkers, waitForPages } from '../tests/support/cdp.mjs';

const runs = Number(process.env.RUNS ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** One start of the application: the pill's own figures from its log lines, and its workers. */
async function start(dataDir) {
  const app = launchApp({ dataDir });
  try {
    const pages = await waitForPages(app.port, pageUrls);
    while (!/\[pill\] warm: \d+ms/.test(app.output.stderr)) await new Promise((r) => setTimeout(r, 20));
    const pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
    // The worker's own time from its start to "ready", and the page's from load to "ready".
    const setupMs = Number(/"type":"ready","backend":"\w+","setupMs":([\d.]+)/.exec(app.output.stderr)[1]);
    const warmMs = Number(/\[pill\] warm: (\d+)ms/.exec(app.output.stderr)[1]);
    const threads = (await pageWorkers(pill, 800)).filter((url) => url.includes('/runtime/')).length + 1;
    pill.close();
    return { setupMs, warmMs, threads };
  } finally {
    await app.stop();
  }
}

const hub = await startModelHub();
const cold = [];
const cached = [];
let threads = 0;
try {
  for (let run = 0; run < runs; run += 1) {
    const dataDir = mkdtempSync(join(tmpdir(), 'quillo-speech-bench-'));
    try {
      const first = await start(dataDir);
      const second = await start(dataDir);
      cold.push(first.setupMs);
      cached.push(second.setupMs);
      threads = second.threads;
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  }
} finally {
  await hub.close();
}
console.log(`speech worker start to "ready" in the app's web view, median of ${runs}:`);
console.log(`  cold (files from the hub) ${median(cold).toFixed(0)} ms`);
console.log(`  cached (Cache Storage)    ${median(cached).toFixed(0)} ms (target 1500 ms)`);
console.log(`WebAssembly threads in use: ${threads} (the worker's own and ${threads - 1} runtime threads; target > 1)`);
