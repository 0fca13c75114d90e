// What a user sees at a start, from the process's start: the release build started on a library
// of 1,000 and of 5,000 sarvs (with the shelf's snapshot an earlier start kept), timed to the first
// frame from which the library window's picture on the screen stays as it is (its shelf with the
// cards), read from the screen's pixels every 2 ms by bench/native/screen_watch.cpp. Beside each
// start, in turn with it, the engine's own floor: bench/native/bare_engine.cpp, a bare web view of
// the same size showing a small local page, timed the same way. Also printed: the pixels a start
// drew before the shelf that the shelf then replaced (a view shown first, empty shells), and the
// load average. The operating system's file cache is warm: it is the process that starts cold.
// Build the release build first (scripts/build.sh), then run inside a display:
//   scripts/with-desktop.sh node --experimental-websocket bench/cold-start.mjs
// (RUNS=N starts of each, 5 by default; SIZES=1000 for one library size)
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';
import { startWindowManager } from '../tests/support/desktop.mjs';
import { fillLibraryInPage } from './pages/library-seed.js';
import { shelfTemplates } from './pages/shelf-templates.js';

const root = resolve(import.meta.dirname, '..');
const buildDir = join(root, 'build/release');
const executable = process.env.QUILLO_EXECUTABLE ?? join(buildDir, 'quillo');
// The application the test support launches is the release build.
process.env.QUILLO_EXECUTABLE = executable;
const { launchApp } = await import('../tests/support/app.mjs');
const watcher = join(buildDir, 'bench/native/quillo_bench_screen_watch');
const bareEngine = join(buildDir, 'bench/native/quillo_bench_bare_engine');
const runs = Number(process.env.RUNS ?? 5);
const sizes = (process.env.SIZES ?? '1000,5000').split(',').map(Number);
const LIBRARY = 'quillo://localhost/app.html';
// The picture counts as settled once it has not changed for this long.
const quietMs = 2000;
const timeoutMs = 60_000;

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').trim().split(' ').slice(0, 3).join(' ');
const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(0)} / ${median(values).toFixed(0)} / ${Math.max(...values).toFixed(0)} ms`;

/** A data directory of its own for a process: its profile, runtime and temporary folders. */
function privateDirs(dataDir) {
  for (const folder of ['tmp', 'runtime']) mkdirSync(join(dataDir, folder), { recursive: true, mode: 0o700 });
  return { XDG_DATA_HOME: dataDir, XDG_RUNTIME_DIR: join(dataDir, 'runtime'), TMPDIR: join(dataDir, 'tmp') };
}

/**
 * Starts a program and watches its window with the role from that moment on.
 * @returns {Promise<{first: number, nearly: number, settled: number, replaced: number, frames: number}>}
 *   times in ms from the process's start (`nearly`: the first frame within 1 % of the settled
 *   picture); `replaced` the most pixels of one frame before the settled one that the settled
 *   picture does not keep
 */
async function timeStart(command, role, env) {
  const startedAt = monotonicMs();
  const child = spawn(command, [], { env: { ...process.env, QTWEBENGINE_REMOTE_DEBUGGING: undefined, ...env }, stdio: 'ignore' });
  const exited = new Promise((done) => child.on('exit', done));
  try {
    const { stdout } = await new Promise((done, fail) =>
      execFile(watcher, [child.pid, role, quietMs, timeoutMs].map(String), (error, out) => (error ? fail(error) : done({ stdout: out }))),
    );
    const seen = JSON.parse(stdout);
    if (!seen.quiet) throw new Error(`the ${role} window did not settle within ${timeoutMs / 1000} s`);
    const nearly = seen.before.find((frame) => frame.differing >= 0 && frame.differing <= 0.01 * seen.width * seen.height);
    return {
      first: seen.first - startedAt,
      nearly: (nearly?.at ?? seen.settled) - startedAt,
      settled: seen.settled - startedAt,
      replaced: Math.max(0, ...seen.before.map((frame) => frame.replaced)),
      frames: seen.before.length,
    };
  } finally {
    child.kill('SIGTERM');
    await exited;
  }
}

/** Fills the library of a data directory with `count` sarvs and lets the page keep its snapshot. */
async function seedLibrary(dataDir, count) {
  const app = launchApp({ dataDir });
  let session;
  try {
    const pages = await waitForPages(app.port, [LIBRARY], 60_000);
    session = await PageSession.open(pages.find((page) => page.url === LIBRARY).webSocketDebuggerUrl);
    await waitForHostBridge(session);
    await session.evaluate(`(${fillLibraryInPage})(${JSON.stringify({ templates: shelfTemplates, count })})`);
    await session.send('Page.reload');
    const deadline = Date.now() + 120_000;
    for (;;) {
      const kept = await session
        .evaluate(`(localStorage.getItem('quillo-shelf') ?? '').includes('seeded-${count - 1}') && document.querySelectorAll('#library > article').length === ${count}`)
        .catch(() => false);
      if (kept) break;
      if (Date.now() > deadline) throw new Error('the shelf of the seeded library was never drawn');
      await new Promise((done) => setTimeout(done, 100));
    }
  } finally {
    session?.close();
    // The page's storage reaches the disk as the engine shuts down.
    await app.stop();
  }
}

async function main() {
  for (const program of [executable, watcher, bareEngine]) {
    if (!existsSync(program)) throw new Error(`${program} is missing: build the release build first (scripts/build.sh)`);
  }
  console.log(`load average at the start: ${loadAverage()}`);
  const manager = await startWindowManager();
  const floorDir = mkdtempSync(join(tmpdir(), 'quillo-floor-'));
  try {
    for (const count of sizes) {
      const dataDir = mkdtempSync(join(tmpdir(), 'quillo-cold-start-'));
      try {
        await seedLibrary(dataDir, count);
        const app = [];
        const floor = [];
        // Taken in turn, so that the load of the machine weighs on both alike.
        for (let run = 0; run < runs; run += 1) {
          floor.push(await timeStart(bareEngine, 'floor', privateDirs(floorDir)));
          app.push(await timeStart(executable, 'main', privateDirs(dataDir)));
        }
        const size = count.toLocaleString('en-US');
        const appSettled = app.map((start) => start.settled);
        const floorSettled = floor.map((start) => start.settled);
        console.log(`process start → the library window's shelf settled on screen, ${size} sarvs (min / median / max of ${runs}):`);
        console.log(`  application ${spread(appSettled)}    bare engine (floor) ${spread(floorSettled)}`);
        console.log(
          `  application − floor, median ${(median(appSettled) - median(floorSettled)).toFixed(0)} ms; target ≤ 200 ms` +
            `    (first frame of the window: application ${spread(app.map((start) => start.first))}, floor ${spread(floor.map((start) => start.first))})`,
        );
        console.log(
          `  the first frame within 1 % of the settled picture: application ${spread(app.map((start) => start.nearly))},` +
            ` floor ${spread(floor.map((start) => start.nearly))}`,
        );
        console.log(
          `  pixels drawn before the shelf that the shelf replaced, per start: ${app.map((start) => start.replaced).join(', ')}` +
            ` (over ${app.map((start) => start.frames).join(', ')} earlier frames); target 0    load average ${loadAverage()}`,
        );
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    }
  } finally {
    rmSync(floorDir, { recursive: true, force: true });
    await manager.stop();
  }
}

await main();
