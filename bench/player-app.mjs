// Opening long sarvs in the application's own web view: from a card's Play to the audio element
// playing and to its time moving (the sound itself), at 500 and at 2,000 sections, a seek to 90 %
// of the sarv right after its open to the time moving there, and the memory of all the application's processes (PSS)
// while a 500-section sarv plays and over ten opens of long sarvs. Each run is a fresh start of
// the application on its own copy of the same stored library: a run's opens store listening
// positions, and a later run must not start from them.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/player-app.mjs
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';
import { waitFor } from '../tests/support/desktop.mjs';
import { sectionsOf, seededSarv, seedLibraryExpression } from '../tests/support/library-seed.mjs';

const LIBRARY = 'quillo://localhost/app.html';
const runs = Number(process.env.RUNS ?? 3);
const sectionSeconds = 2;
const opensForGrowth = 10;
const targets = { openMs: 150, playingMB: 700, growthMB: 50 };
const idleMs = 15_000;
// A benchmark never hangs: past this bound it prints what it has and fails.
const boundMs = Number(process.env.BOUND_MS ?? 15 * 60_000);

const sarvs = [
  { id: 'bench-500-a', title: 'Five hundred A', sections: 500 },
  { id: 'bench-500-b', title: 'Five hundred B', sections: 500 },
  { id: 'bench-2000-a', title: 'Two thousand A', sections: 2000 },
  { id: 'bench-2000-b', title: 'Two thousand B', sections: 2000 },
];

const results = [];
const loads = () => loadavg().map((load) => load.toFixed(2)).join(' ');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (value, target) => (value <= target ? 'ok' : 'OVER TARGET');

function report() {
  console.log(`load average now: ${loads()} (cat /proc/loadavg: ${readFileSync('/proc/loadavg', 'utf8').trim()}) on ${availableParallelism()} cores`);
  console.log(`sections of ${sectionSeconds} s; each run a fresh start of the application`);
  results.forEach((run, index) => {
    console.log(`run ${index + 1} (load average at its start ${run.load})`);
    if (run.idleMB !== undefined) console.log(`  PSS with the shelf shown, nothing opened yet: ${run.idleMB.toFixed(0)} MB`);
    const times = (values) => values.map((ms) => ms.toFixed(0)).join(', ');
    if (run.open500) console.log(`  open → playing, 500 sections:   ${times(run.open500)} ms`);
    if (run.open2000) console.log(`  open → playing, 2,000 sections: ${times(run.open2000)} ms`);
    if (run.moving500) console.log(`  open → time moving, 500 sections:   ${times(run.moving500)} ms`);
    if (run.moving2000) console.log(`  open → time moving, 2,000 sections: ${times(run.moving2000)} ms`);
    if (run.seek500) console.log(`  far seek (90 %) right after the open → time moving there, 500 sections:   ${times(run.seek500)} ms`);
    if (run.seek2000) console.log(`  far seek (90 %) right after the open → time moving there, 2,000 sections: ${times(run.seek2000)} ms`);
    if (run.resumed2000) console.log(`  open of a sarv left at 90 % → time moving there, 2,000 sections: ${times(run.resumed2000)} ms`);
    if (run.playingMB !== undefined) console.log(`  PSS, 5 s into a 500-section sarv: ${run.playingMB.toFixed(0)} MB`);
    if (run.afterOpensMB) console.log(`  PSS after each open of long sarvs: ${run.afterOpensMB.map((mb) => mb.toFixed(0)).join(', ')} MB`);
    if (run.kinds) console.log(`    by process after the first open: ${kindsText(run.kinds[0])}; after the last: ${kindsText(run.kinds.at(-1))} MB`);
    if (run.fileBackedMB) {
      const [first, last] = [run.fileBackedMB[0], run.fileBackedMB.at(-1)];
      console.log(`    of which mapped files (shared libraries; their PSS changes as other processes map them): ${first.toFixed(0)} → ${last.toFixed(0)} MB`);
    }
    if (run.steps) {
      const step = (key) => median(run.steps.map((times) => times[key]).filter((ms) => ms !== undefined)).toFixed(0);
      console.log(
        `    median of the opens: source set (loadstart) at ${step('loadstart')} ms, metadata at ${step('loadedmetadata')} ms, playing at ${step('playing')} ms, time moving at ${step('moving')} ms`,
      );
    }
    if (run.afterIdle) {
      const total = Object.values(run.afterIdle).reduce((sum, mb) => sum + mb, 0);
      console.log(`  PSS ${idleMs / 1000} s after the last open, nothing done: ${total.toFixed(0)} MB (${kindsText(run.afterIdle)}); growth from the first open ${(total - run.afterOpensMB[0]).toFixed(0)} MB`);
    }
    if (run.afterCollectionMB !== undefined) console.log(`  PSS after a garbage collection of the page: ${run.afterCollectionMB.toFixed(0)} MB`);
  });
  const all = (key) => results.flatMap((run) => run[key] ?? []);
  const summary = (label, values, target, unit) =>
    values.length &&
    console.log(`${label.padEnd(44)}median ${median(values).toFixed(0)} ${unit}, worst ${Math.max(...values).toFixed(0)} ${unit}   target ≤ ${target} ${unit}: ${verdict(Math.max(...values), target)}`);
  summary('open → playing, 500 sections', all('open500'), targets.openMs, 'ms');
  summary('open → playing, 2,000 sections', all('open2000'), targets.openMs, 'ms');
  summary('open → time moving, 500 sections', all('moving500'), targets.openMs, 'ms');
  summary('open → time moving, 2,000 sections', all('moving2000'), targets.openMs, 'ms');
  summary('far seek → time moving, 500 sections', all('seek500'), targets.openMs, 'ms');
  summary('far seek → time moving, 2,000 sections', all('seek2000'), targets.openMs, 'ms');
  summary('open at 90 % → time moving, 2,000 sections', all('resumed2000'), targets.openMs, 'ms');
  summary('PSS while a 500-section sarv plays', all('playingMB'), targets.playingMB, 'MB');
  const growth = results.filter((run) => run.afterOpensMB?.length === opensForGrowth).map((run) => run.afterOpensMB.at(-1) - run.afterOpensMB[0]);
  summary(`PSS growth over ${opensForGrowth} opens (last − first)`, growth, targets.growthMB, 'MB');
}

/** The application's process and every process below it. */
function processTree(rootPid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The command name may hold spaces and parentheses: the fields start after the last ")".
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // The process ended while the list was read.
    }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

/**
 * PSS of each of the application's processes, in megabytes, by kind ("browser", "renderer",
 * "gpu-process", …), or of one field of smaps_rollup ("Pss_File": the part of mapped files).
 */
function pssByKind(rootPid, field = 'Pss') {
  const kinds = {};
  for (const pid of processTree(rootPid)) {
    try {
      const kind = pid === rootPid ? 'browser' : (/--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1] ?? 'other');
      const kilobytes = Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
      kinds[kind] = (kinds[kind] ?? 0) + kilobytes / 1024;
    } catch {
      // The process ended while it was read.
    }
  }
  return kinds;
}

/** PSS of the application's processes together, in megabytes. */
const applicationPss = (rootPid) => Object.values(pssByKind(rootPid)).reduce((sum, mb) => sum + mb, 0);
const kindsText = (kinds) => Object.entries(kinds).map(([kind, mb]) => `${kind} ${mb.toFixed(0)}`).join(', ');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Checks the element's time every 2 ms from the "playing" event on, and resolves with the
 * milliseconds from `since` until it has moved past `from` (page-side source).
 */
const timeMovingCheck = `(audio, from, since, resolve) => {
  const check = () => (audio.currentTime > from ? resolve(performance.now() - since) : setTimeout(check, 2));
  check();
}`;

/**
 * Shows the shelf, clicks the card's Play and resolves with the milliseconds until "playing" and
 * until the element's time moves: the sound itself, which comes after the event.
 */
const openFromCard = (title) => `new Promise((resolve, reject) => {
  const audio = document.getElementById('audio');
  audio.pause();
  location.hash = '#library';
  const started = performance.now();
  const click = () => {
    const card = [...document.querySelectorAll('#library > article')].find((item) => item.querySelector('h3')?.textContent === ${JSON.stringify(title)});
    const play = card?.querySelector('.sarv-play');
    if (!play || document.getElementById('library-view').hidden) {
      if (performance.now() - started > 10000) reject(new Error('no card to play for ${title}'));
      else setTimeout(click, 20);
      return;
    }
    const timeout = setTimeout(() => reject(new Error('${title} not playing after 30 s')), 30000);
    const clicked = performance.now();
    const at = {};
    for (const event of ['loadstart', 'loadedmetadata']) audio.addEventListener(event, () => (at[event] ??= performance.now() - clicked), { once: true });
    audio.addEventListener('playing', () => {
      at.playing = performance.now() - clicked;
      (${timeMovingCheck})(audio, audio.currentTime, clicked, (moving) => {
        clearTimeout(timeout);
        resolve({ ...at, moving });
      });
    }, { once: true });
    play.click();
  };
  setTimeout(click, 50);
})`;

/**
 * Moves the player's seek bar to 90 % of the length it shows, as a user would right after the
 * open, and resolves with the milliseconds until the element's time moves from there.
 */
const farSeek = `new Promise((resolve, reject) => {
  const audio = document.getElementById('audio');
  const seek = document.getElementById('seek');
  const target = Math.floor(0.9 * Number(seek.max));
  const timeout = setTimeout(() => reject(new Error('no sound from ' + target + ' s after 30 s: at ' + audio.currentTime)), 30000);
  const started = performance.now();
  seek.value = String(target);
  seek.dispatchEvent(new Event('input'));
  const check = () => {
    if (!audio.paused && audio.currentTime > target && audio.currentTime < target + 5) {
      clearTimeout(timeout);
      resolve({ ms: performance.now() - started, target, length: Number(seek.max) });
    } else setTimeout(check, 2);
  };
  check();
})`;

async function startLibrary(dataDir) {
  const app = launchApp({ dataDir });
  const pages = await waitForPages(app.port, [LIBRARY]);
  const library = await PageSession.open(pages.find((page) => page.url === LIBRARY).webSocketDebuggerUrl);
  await waitForHostBridge(library);
  return { app, library };
}

async function seed(dataDir) {
  const { app, library } = await startLibrary(dataDir);
  try {
    for (const [index, sarv] of sarvs.entries()) {
      const parts = Array.from({ length: sarv.sections }, (_, i) => `Section ${i + 1} of ${sarv.title}.`);
      const seeded = seededSarv(
        { id: sarv.id, title: sarv.title, text: parts.join('\n\n'), parts, status: 'ready', created: 1000 + index },
        sectionsOf(sarv.sections, sectionSeconds),
      );
      await library.evaluate(seedLibraryExpression([seeded]));
    }
    library.close();
  } finally {
    await app.stop();
  }
}

async function run(seededDir) {
  const result = { load: loads() };
  results.push(result);
  const dataDir = `${seededDir}-run`;
  rmSync(dataDir, { recursive: true, force: true });
  cpSync(seededDir, dataDir, { recursive: true });
  const { app, library } = await startLibrary(dataDir);
  try {
    await waitFor(() => library.evaluate(`document.querySelectorAll('#library > article').length >= ${sarvs.length}`), {
      what: 'the shelf with the stored sarvs',
      timeoutMs: 30000,
    });
    await sleep(2000);
    result.idleMB = applicationPss(app.child.pid);
    const open = async (sarv, into, moving) => {
      const times = await library.evaluate(openFromCard(sarv.title));
      result.steps.push(times);
      into.push(times.playing);
      moving.push(times.moving);
    };
    const seekFar = async (sarv, into) => {
      const { ms, target, length } = await library.evaluate(farSeek);
      const expected = sarv.sections * sectionSeconds;
      if (Math.abs(length - expected) > 1) throw new Error(`the seek bar of ${sarv.title} ends at ${length} s, not at its whole ${expected} s (seeked to ${target} s)`);
      into.push(ms);
    };
    result.steps = [];
    result.open500 = [];
    result.open2000 = [];
    result.moving500 = [];
    result.moving2000 = [];
    result.seek500 = [];
    result.seek2000 = [];
    await open(sarvs[0], result.open500, result.moving500);
    await seekFar(sarvs[0], result.seek500);
    await open(sarvs[2], result.open2000, result.moving2000);
    await seekFar(sarvs[2], result.seek2000);
    // The sarv left at 90 % resumes there when it is opened again, after another one.
    result.resumed2000 = [];
    await open(sarvs[3], result.open2000, result.moving2000);
    await open(sarvs[2], [], result.resumed2000);
    // Back to its start, so that the opens below time the same opens as before the far seek.
    await library.evaluate(`(() => {
      const seek = document.getElementById('seek');
      seek.value = '0';
      seek.dispatchEvent(new Event('input'));
      document.getElementById('audio').pause();
      return true;
    })()`);
    await sleep(500);
    await open(sarvs[1], result.open500, result.moving500);
    await sleep(5000);
    result.playingMB = applicationPss(app.child.pid);

    result.afterOpensMB = [];
    for (let index = 0; index < opensForGrowth; index++) {
      await open(sarvs[2 + (index % 2)], result.open2000, result.moving2000);
      await sleep(2000);
      const kinds = pssByKind(app.child.pid);
      result.afterOpensMB.push(Object.values(kinds).reduce((sum, mb) => sum + mb, 0));
      result.kinds ??= [];
      result.kinds.push(kinds);
      result.fileBackedMB ??= [];
      result.fileBackedMB.push(Object.values(pssByKind(app.child.pid, 'Pss_File')).reduce((sum, mb) => sum + mb, 0));
    }
    // What the processes keep once the page has been left alone, as a user would after an open:
    // the engine collects the page's garbage on its own when the page is idle.
    await sleep(idleMs);
    result.afterIdle = pssByKind(app.child.pid);
    // Tells memory the page still holds from what only waits for the page's garbage collector.
    await library.send('HeapProfiler.collectGarbage');
    await sleep(2000);
    result.afterCollectionMB = applicationPss(app.child.pid);
    library.close();
  } finally {
    await app.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

const dataDir = mkdtempSync(join(tmpdir(), 'quillo-player-bench-'));
const bound = setTimeout(() => {
  console.log(`stopped after ${boundMs / 1000} s without finishing`);
  report();
  process.exit(1);
}, boundMs);
try {
  await seed(dataDir);
  for (let index = 0; index < runs; index++) await run(dataDir);
  report();
} catch (error) {
  report();
  throw error;
} finally {
  clearTimeout(bound);
  rmSync(dataDir, { recursive: true, force: true });
}
