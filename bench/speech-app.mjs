// The speech worker in the application's own web view (Qt WebEngine), with the tiny voice from
// the loopback hub: the pill's "prepare" cold and from Cache Storage, and the runtime's threads.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/speech-app.mjs
// A start that does not reach its warm voice within `startLimitMs` ends the benchmark with the
// figures gathered so far and an error.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startModelHub } from '../tests/fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../tests/support/app.mjs';
import { PageSession, pageWorkers, waitForPages } from '../tests/support/cdp.mjs';
import { reportingFigures } from './finish.mjs';

const runs = Number(process.env.RUNS ?? 3);
const startLimitMs = 180_000;
const target = { cachedReadyMs: 1500 };
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const runtimeWorker = (url) => url.includes('/runtime/');

/** Polls `find` on the application's log until it gives a value, or fails after the bound. */
async function fromLog(app, find, what, deadline) {
  for (;;) {
    const found = find(app.output.stderr);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`no ${what} within ${startLimitMs} ms:\n${app.output.stderr.slice(-2000)}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/**
 * The runtime's threads once their count has held for a while: they start one by one while the
 * model loads, and the protocol reports nested workers late.
 */
function steadyRuntimeThreads() {
  let last = -1;
  let since = Date.now();
  return (urls) => {
    const count = urls.filter(runtimeWorker).length;
    if (count !== last) [last, since] = [count, Date.now()];
    return count > 0 && Date.now() - since > 500;
  };
}

/** One start of the application: the pill's own figures from its log lines, and its workers. */
async function start(dataDir) {
  const deadline = Date.now() + startLimitMs;
  const app = launchApp({ dataDir });
  // The wall time at which the "prepared" line reaches us: the page's own clock starts at its
  // navigation, so the two give the page's time from its start to a ready voice.
  let preparedAt = 0;
  app.child.stderr.on('data', (chunk) => {
    if (!preparedAt && String(chunk).includes('[pill] prepared:')) preparedAt = Date.now();
  });
  try {
    const pages = await waitForPages(app.port, pageUrls, startLimitMs);
    const pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
    try {
      const pageOrigin = await pill.evaluate('performance.timeOrigin');
      const prepared = await fromLog(app, (log) => /\[pill\] prepared: (\{.*?\})\n/.exec(log), 'prepared voice', deadline);
      await fromLog(app, (log) => /\[pill\] warm: \d+ms/.test(log), 'warm voice', deadline);
      const workers = await pageWorkers(pill, steadyRuntimeThreads(), 10_000);
      // The worker's own time from the request to "ready", and the page's from its start.
      return { setupMs: JSON.parse(prepared[1]).setupMs, pageMs: preparedAt - pageOrigin, threads: workers.filter(runtimeWorker).length + 1 };
    } finally {
      pill.close();
    }
  } finally {
    await app.stop();
  }
}

const figures = { cold: [], cached: [], threads: 0 };

function report() {
  const row = (list, key) => (list.length ? `${median(list.map((r) => r[key])).toFixed(0)} ms` : 'none');
  console.log(`speech worker to "ready" in the app's web view, median of ${figures.cached.length} run(s) (each: ${figures.cached.map((r) => r.pageMs.toFixed(0)).join(', ')} ms):`);
  console.log(`  cold (files from the hub)  page start ${row(figures.cold, 'pageMs')}, worker's request ${row(figures.cold, 'setupMs')}`);
  const cachedMs = figures.cached.length ? median(figures.cached.map((r) => r.pageMs)) : Infinity;
  console.log(
    `  cached (after a restart)   page start ${row(figures.cached, 'pageMs')}, worker's request ${row(figures.cached, 'setupMs')}` +
      `   target ≤ ${target.cachedReadyMs} ms: ${cachedMs <= target.cachedReadyMs ? 'ok' : 'OVER TARGET'}`,
  );
  console.log(`WebAssembly threads in use: ${figures.threads} (the worker's own and ${figures.threads - 1} runtime threads; target > 1)`);
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
}

const hub = await startModelHub();
try {
  await reportingFigures(async () => {
    for (let run = 0; run < runs; run += 1) {
      const dataDir = mkdtempSync(join(tmpdir(), 'quillo-speech-bench-'));
      try {
        figures.cold.push(await start(dataDir));
        const second = await start(dataDir);
        figures.cached.push(second);
        figures.threads = second.threads;
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    }
  }, report);
} finally {
  await hub.close();
}
