// The shelf in the application (Chromium 102), with a large library: the library page's start to
// the first view of the shelf at 1,000 and 5,000 sarvs (target 150 ms; from a blank page, and
// also printed as a reload of the drawn page, without the shelf's snapshot of an earlier start,
// and for a fresh start of the application), and the longest task of the page's main thread on
// a library change at 1,000 and 2,000 sarvs, from the engine's trace (target: none over 50 ms):
// another page's "changed" message, a Remove, and the stored sections of a Make with a remote
// voice. Each change also counts the cards drawn anew. 3 runs each.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/shelf-app.mjs
// (SHELF_PARTS=start or SHELF_PARTS=changes runs only one half)
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startSpeechServiceFakes } from '../tests/fixtures/speech-services.mjs';
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';
import { startWindowManager, waitFor, xdotool } from '../tests/support/desktop.mjs';
import { pressMakeInPage, threeSections } from '../tests/support/making-page.mjs';
import { tracePage, longestMainThreadTask } from './page-trace.mjs';
import { timeWholeReadsInPage } from './pages/library-read.js';
import { fillLibraryInPage } from './pages/library-seed.js';
import { shelfTemplates } from './pages/shelf-templates.js';

const LIBRARY = 'quillo://localhost/app.html';
const runs = Number(process.env.RUNS ?? 3);
// SHELF_PARTS=start (or =changes) measures only that half.
const benchParts = (process.env.SHELF_PARTS ?? 'start,changes').split(',');
const startSizes = benchParts.includes('start') ? [1000, 5000] : [];
const changeSizes = benchParts.includes('changes') ? [1000, 2000] : [];
const boundMs = 120_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Before any page script: every long task of the page, and the moment the shelf's first view has
// been drawn (a frame after its heading takes the focus with cards on it).
const probe = `(() => {
  // Inside the benchmark's network namespace the engine would count itself offline.
  Object.defineProperty(Navigator.prototype, 'onLine', { get: () => true, configurable: true });
  window.__longTasks = [];
  new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => ({ start: e.startTime, duration: e.duration }))))
    .observe({ type: 'longtask', buffered: true });
  const focus = HTMLElement.prototype.focus;
  HTMLElement.prototype.focus = function (...args) {
    focus.apply(this, args);
    if (window.__shelfShownAt !== undefined || !this.matches('#shelf h2') || document.querySelector('#library > article') === null) return;
    requestAnimationFrame(() => setTimeout(() => { window.__shelfShownAt ??= performance.now(); }));
  };
})()`;

// Runs in the page: writes a new title into one stored sarv, as another page of the origin would,
// and announces the change on the library channel.
function retitleInPage({ id, title }) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const transaction = database.transaction('articles', 'readwrite');
      const store = transaction.objectStore('articles');
      store.get(id).onsuccess = (event) => store.put({ ...event.target.result, title });
      transaction.oncomplete = () => {
        database.close();
        new BroadcastChannel('library').postMessage('changed');
        resolve(true);
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

// Runs in the page: starts counting the cards drawn anew and the long tasks from now. A card
// already on the shelf that is put back in its place (it moved to another group) is not drawn
// anew, and a new card counts once however often it is put in.
function markInPage() {
  const before = new Set(document.querySelectorAll('#library > article'));
  const drawn = new Set();
  window.__drawnCards = drawn;
  window.__observer?.disconnect();
  window.__observer = new MutationObserver((records) => {
    for (const record of records) for (const node of record.addedNodes) if (node.nodeName === 'ARTICLE' && !before.has(node)) drawn.add(node);
  });
  window.__observer.observe(document.getElementById('library'), { childList: true });
  window.__markedAt = performance.now();
  return true;
}

// Runs in the page: the longest task and the cards drawn since the mark.
function sinceMarkInPage() {
  const tasks = window.__longTasks.filter((task) => task.start >= window.__markedAt);
  return { longest: Math.max(0, ...tasks.map((task) => task.duration)), drawn: window.__drawnCards.size };
}

// Runs in the page: whether the shelf holds every sarv of the library and the page has had an idle
// moment since, i.e. its read of the library and its drawing of the cards are over.
function idleInPage(count) {
  if (document.querySelectorAll('#library > article').length !== count) return false;
  return new Promise((resolve) => requestIdleCallback(() => resolve(true), { timeout: 2000 }));
}

// Runs in the page: when the shelf's first view was painted, from the page's own record. The
// paint of the shelf's heading is the page's largest contentful paint once the shelf is shown.
// Gives null until it is there.
function shelfPaintInPage() {
  return new Promise((resolve) => {
    const entries = [];
    const observer = new PerformanceObserver((list) => entries.push(...list.getEntries()));
    observer.observe({ type: 'largest-contentful-paint', buffered: true });
    setTimeout(() => {
      observer.disconnect();
      const shelf = entries.find((entry) => entry.element?.closest('#shelf') && document.querySelector('#library > article'));
      const contentful = performance.getEntriesByName('first-contentful-paint')[0];
      resolve(shelf ? { at: shelf.startTime, contentful: contentful?.startTime ?? NaN } : null);
    }, 50);
  });
}

const fixed = (value) => value.toFixed(1);
const spread = (values) => `${values.map(fixed).join(', ')} ms (max ${fixed(Math.max(...values))})`;

async function main() {
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  const fakes = await startSpeechServiceFakes();
  // The native questions (Remove, the remote voice's cost) are answered on the display.
  const manager = await startWindowManager();
  // One library for every application started here: the fresh starts open the library the first
  // one filled.
  const dataDir = mkdtempSync(join(tmpdir(), 'quillo-shelf-bench-'));
  let app = launchApp({ dataDir });
  const visibleWindows = async () => (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n');
  const answerYes = async (known) => {
    const question = await waitFor(async () => (await visibleWindows()).find((id) => id && !known.includes(id)), { what: 'the question', timeoutMs: boundMs });
    await xdotool('windowactivate', '--sync', question);
    await sleep(200);
    await xdotool('key', '--clearmodifiers', 'Return');
  };
  const watchdog = setTimeout(() => {
    console.error(`the benchmark did not finish within ${boundMs / 1000} s per step`);
    process.exit(1);
  }, boundMs * 12);
  let library;
  const openLibraryPage = async (withProbe) => {
    const pages = await waitForPages(app.port, [LIBRARY], 60_000);
    const session = await PageSession.open(pages.find((page) => page.url === LIBRARY).webSocketDebuggerUrl);
    if (withProbe) {
      await session.send('Page.enable');
      await session.send('Page.addScriptToEvaluateOnNewDocument', { source: probe });
    }
    return session;
  };
  try {
    library = await openLibraryPage(true);
    const evaluate = (fn, arg) => library.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
    const until = async (fn, arg, what) => {
      const deadline = Date.now() + boundMs;
      for (;;) {
        try {
          const value = await evaluate(fn, arg);
          if (value) return value;
        } catch (error) {
          if (!/context was destroyed|Cannot find context/i.test(error.message)) throw error;
        }
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await sleep(10);
      }
    };
    // A counted start comes from a blank page: a user's start has no library page before it in the
    // renderer, while a reload first tears down the old page with all its cards (at 5,000 sarvs
    // tens of milliseconds, in the new page's time). Reloads are timed too, for comparison.
    const load = async ({ reload = false } = {}) => {
      // A navigation to the same address with another hash would only change the hash.
      // The old document answers until the new one commits: its mark is taken away and it is
      // marked as replaced, so that its own first view is never taken for the new one's.
      await evaluate(() => {
        history.replaceState(null, '', '#library');
        delete window.__shelfShownAt;
        window.__replaced = true;
        return true;
      });
      if (reload) {
        await library.send('Page.reload');
      } else {
        await library.send('Page.navigate', { url: 'about:blank' });
        await until(() => location.href === 'about:blank' && document.readyState === 'complete', null, 'the blank page');
        await evaluate(() => new Promise((resolve) => requestIdleCallback(() => resolve(true), { timeout: 1000 })));
        await library.send('Page.navigate', { url: `${LIBRARY}#library` });
      }
      const at = await until(() => !window.__replaced && window.__shelfShownAt, null, 'the first view of the shelf');
      await waitForHostBridge(library);
      const longest = await evaluate((at) => Math.max(0, ...window.__longTasks.filter((task) => task.start < at).map((task) => task.duration)), at);
      return { at, longest };
    };
    await waitForHostBridge(library);

    // A counted start leaves a page that has finished its own start. Right after a start the page
    // still reads the library and draws the rest of its cards (seconds at 5,000 sarvs); leaving it
    // then waits behind that work: the page's answer to leaving and the next document's commit
    // queue behind each drawing task. Only the benchmark leaves the page that soon after a start.
    const idle = (count) => until(idleInPage, count, 'the page to be idle');
    // The benchmark's own filling and reading of the library leave hundreds of megabytes of
    // records behind in the page's heap; collected during a timed Make, they showed as tasks the
    // page did not cause: a major collection of 104 ms (143 MB before, 3 MB after) and a 210 ms
    // idle task of the script engine.
    const collectBenchGarbage = () => library.send('HeapProfiler.collectGarbage');
    // A user's start: a new application process on the same library, with no page before it. The
    // debugging endpoint answers only once the page is loading, too late to probe its first
    // script, so the first view is the paint of the shelf the page itself recorded.
    const freshStarts = async () => {
      library.close();
      await app.stop();
      const starts = [];
      for (let run = 0; run < runs; run += 1) {
        app = launchApp({ dataDir });
        const session = await openLibraryPage(false);
        await waitForHostBridge(session);
        const deadline = Date.now() + boundMs;
        let seen = null;
        while (!(seen = await session.evaluate(`(${shelfPaintInPage})()`)) && Date.now() < deadline) await sleep(50);
        session.close();
        await app.stop();
        if (!seen) throw new Error('no paint of the shelf at a fresh start');
        starts.push(seen);
      }
      app = launchApp({ dataDir });
      library = await openLibraryPage(true);
      await waitForHostBridge(library);
      return starts;
    };
    const forgetSnapshot = () =>
      evaluate(() => {
        localStorage.removeItem('quillo-shelf');
        return true;
      });
    for (const count of startSizes) {
      await evaluate(fillLibraryInPage, { templates: shelfTemplates, count });
      // The library was filled behind the page's back: one start, not counted, lets the page keep
      // the snapshot of its shelf that every start of a user's library finds.
      await load();
      await until((newest) => localStorage.getItem('quillo-shelf')?.includes(newest), `seeded-${count - 1}`, 'the shelf snapshot');
      const loads = [];
      const reloads = [];
      for (let run = 0; run < runs; run += 1) {
        await idle(count);
        loads.push(await load());
        await idle(count);
        reloads.push(await load({ reload: true }));
      }
      await idle(count);
      const fresh = await freshStarts();
      // Without a snapshot (the first start after an update, or a library changed by a copy that
      // keeps none) the shelf waits for the library's read.
      const cold = [];
      for (let run = 0; run < runs; run += 1) {
        await idle(count);
        await forgetSnapshot();
        cold.push(await load());
      }
      await idle(count);
      const reads = await evaluate(timeWholeReadsInPage, { runs, slices: [4, 8] });
      await collectBenchGarbage();
      const size = count.toLocaleString('en-US');
      const longest = (list) => list.map((load) => fixed(load.longest)).join(', ');
      console.log(
        `start to the first view of the shelf, ${size} sarvs: ${spread(loads.map((load) => load.at))}; target 150 ms` +
          ` (longest task before it: ${longest(loads)} ms)`,
      );
      console.log(
        `  the same as a reload of the page with its ${size} cards drawn (their teardown counted): ${spread(reloads.map((load) => load.at))}` +
          ` (longest task before it: ${longest(reloads)} ms)`,
      );
      console.log(
        `  a fresh start of the application, ${size} sarvs: shelf painted ${spread(fresh.map((start) => start.at))}` +
          ` after the page's navigation began (its first contentful paint, the page before its script ran: ` +
          `${fresh.map((start) => fixed(start.contentful)).join(', ')} ms)`,
      );
      console.log(
        `  the same without the shelf's snapshot, ${size} sarvs: ${spread(cold.map((load) => load.at))}` +
          ` (longest task before it: ${longest(cold)} ms)`,
      );
      console.log(
        `  reading every stored sarv and nothing more, ${size} sarvs, median: one request ${fixed(reads[1])} ms,` +
          ` 4 side by side ${fixed(reads[4])} ms, 8 side by side ${fixed(reads[8])} ms (no first view without the snapshot comes sooner)`,
      );
    }

    const key = 'sk-bench-shelf';
    await evaluate((key) => __QUILLO_HOST__.invoke('save_key', { provider: 'deepinfra', key }), key);
    for (const count of changeSizes) {
      await evaluate(fillLibraryInPage, { templates: shelfTemplates, count });
      await load();
      const settle = async () => {
        await evaluate(() => {
          const select = document.getElementById('provider');
          select.value = 'deepinfra';
          select.dispatchEvent(new Event('change'));
          return true;
        });
        await until((key) => document.getElementById('api-key').value === key, key, 'the stored key');
      };
      await settle();
      await until((count) => document.querySelectorAll('#library > article').length === count, count, 'every card drawn');
      await collectBenchGarbage();
      const results = { changed: [], remove: [], make: [] };
      const traced = { changed: [], remove: [], make: [] };
      const drawn = { changed: [], remove: [], make: [] };
      // One change, from the mark to what the page did once the change has had time to settle,
      // under the engine's trace: the page's observer reports only tasks of 50 ms and more.
      const timedChange = async (name, change) => {
        // What the page still does for the step before (a change of view) is not this change's.
        await evaluate(() => new Promise((resolve) => requestIdleCallback(() => resolve(true), { timeout: 2000 })));
        const events = await tracePage(library, async () => {
          await evaluate(markInPage);
          await change();
          await sleep(300);
          const seen = await evaluate(sinceMarkInPage);
          results[name].push(seen.longest);
          drawn[name].push(seen.drawn);
        });
        const longest = longestMainThreadTask(events, LIBRARY);
        traced[name].push(longest.ms);
        if (longest.ms > 50) console.log(`  a task of ${fixed(longest.ms)} ms on ${name}, its longest steps: ${longest.steps.join('; ') || 'none traced'}`);
      };
      const goTo = (hash) =>
        evaluate((hash) => {
          location.hash = hash;
          return true;
        }, hash);
      for (let run = 0; run < runs; run += 1) {
        const id = `seeded-${count - 10 - run}`;
        const title = `Retitled ${run}`;
        await timedChange('changed', async () => {
          await evaluate(retitleInPage, { id, title });
          await until(({ id, title }) => document.querySelector(`#library > article[data-article="${id}"] h3`)?.textContent === title, { id, title }, 'the new title');
        });

        const before = await evaluate(() => document.querySelectorAll('#library > article').length);
        let known = await visibleWindows();
        await timedChange('remove', async () => {
          await evaluate((id) => document.querySelector(`#library > article[data-article="${id}"] .sarv-remove`).click(), `seeded-${count - 20 - run}`);
          await answerYes(known);
          await until((before) => document.querySelectorAll('#library > article').length === before - 1, before, 'the card removed');
        });

        await goTo('#new');
        known = await visibleWindows();
        await timedChange('make', async () => {
          await evaluate(pressMakeInPage, { title: 'Made while timed', text: threeSections });
          await answerYes(known);
          await until(
            () => document.getElementById('generation-panel').dataset.stage === 'ready' && !document.getElementById('generate').disabled,
            null,
            'the Make to end "ready"',
          );
        });
        await goTo('#library');
      }
      const size = `${count.toLocaleString('en-US')} sarvs`;
      const row = (label, name) =>
        console.log(
          `${label}, ${size}: longest task of the page's main thread ${spread(traced[name])} (over 50 ms as the page saw it: ` +
            `${spread(results[name])}), cards drawn ${drawn[name].join(', ')}; target no task over 50 ms`,
        );
      row(`another page's "changed"`, 'changed');
      row('a Remove', 'remove');
      row('a Make of 3 sections with a remote voice (each stored section)', 'make');
    }
    console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  } finally {
    clearTimeout(watchdog);
    await evaluateQuietly(library, `__QUILLO_HOST__.invoke('save_key', { provider: 'deepinfra', key: '' })`);
    library?.close();
    await app.stop();
    rmSync(dataDir, { recursive: true, force: true });
    await manager.stop();
    await fakes.close();
  }
}

async function evaluateQuietly(session, expression) {
  try {
    await session?.evaluate(expression);
  } catch {
    // The keyring outlives the application; a failed reset leaves only a test key behind.
  }
}

await main();
