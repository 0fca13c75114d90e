// Times Make in the application (Chromium 102) with the tiny on-device voice, with an empty
// library and with 1,000 sarvs: from the press of Make to the first section's store committing,
// less the model's own synthesis of that section (as the speech worker reports it). The voice is
// loaded by a first, unmeasured Make, as the composer's pre-load would have loaded it while the
// user typed. Target: 150 ms at any library size. Every wait is bounded: a Make that does not end
// prints what the page shows and the benchmark exits with an error.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/making.mjs
import { readFileSync } from 'node:fs';

import { startModelHub } from '../tests/fixtures/model-hub.mjs';
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';
import { prepareMakingPage } from '../tests/support/making-page.mjs';
import { sectionsOf, seededSarv } from '../tests/support/library-seed.mjs';
import { fillLibraryInPage } from './pages/library-seed.js';

const LIBRARY = 'quillo://localhost/app.html';
const targetMs = 150;
const runs = Number(process.env.RUNS ?? 3);
const sizes = [0, 1000];
// The first Make loads the voice; each later one records a single short section.
const makeBoundMs = 90_000;
const text = 'The first section of this sarv is short, so that it can start to play early.';
// A stored sarv of a few thousand characters in eight sections, as the library is seeded with.
const sentence = 'A sentence of the sarv that is read aloud, with a few words more. ';
const seededParts = Array.from({ length: 8 }, (_, index) => `${index}. ${sentence.repeat(12)}`);
const { record: seeded } = seededSarv(
  { id: 'seeded', title: 'a title of a usual length', text: seededParts.join('\n\n'), parts: seededParts, status: 'ready' },
  sectionsOf(seededParts.length, 15),
);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Before any page script: the moments of each section store's commit, of the speech requests and
// replies, and how often the page reads the whole library and draws cards.
const probe = `(() => {
  Object.defineProperty(Navigator.prototype, 'onLine', { get: () => true, configurable: true });
  const marks = (window.benchMarks = { stored: [], audio: [], sent: [], replied: [], libraryReads: 0, cardsDrawn: 0, longTasks: [] });
  new PerformanceObserver((list) => marks.longTasks.push(...list.getEntries().map((e) => ({ start: e.startTime, duration: e.duration }))))
    .observe({ type: 'longtask', buffered: true });
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (this.name === 'chunks') this.transaction.addEventListener('complete', () => marks.stored.push(performance.now()));
    return put.apply(this, args);
  };
  const getAll = IDBObjectStore.prototype.getAll;
  IDBObjectStore.prototype.getAll = function (...args) {
    if (this.name === 'articles') marks.libraryReads += 1;
    return getAll.apply(this, args);
  };
  const NativeWorker = window.Worker;
  window.Worker = class extends NativeWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', ({ data }) => {
        if (data?.type !== 'audio') return;
        marks.replied.push(performance.now());
        marks.audio.push({ generationMs: data.generationMs ?? 0, setupMs: data.setupMs ?? 0 });
      });
    }
    postMessage(message, ...rest) {
      if (message?.type === 'generate') marks.sent.push(performance.now());
      return super.postMessage(message, ...rest);
    }
  };
  // A card counts once, when it is first put on the shelf: one moved to another group of cards is
  // taken out and put back, not drawn anew.
  const shelved = new WeakSet();
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((records) => {
      for (const record of records)
        for (const node of record.addedNodes)
          if (node.nodeName === 'ARTICLE' && !shelved.has(node)) {
            shelved.add(node);
            marks.cardsDrawn += 1;
          }
    }).observe(document.getElementById('library'), { childList: true });
  });
})()`;

/** Runs in the page: one Make of `text`, and where its time went up to the first stored section. */
function timeMakeInPage({ text, boundMs }) {
  const marks = window.benchMarks;
  for (const list of [marks.stored, marks.audio, marks.sent, marks.replied]) list.length = 0;
  marks.libraryReads = 0;
  marks.cardsDrawn = 0;
  const field = (id, value) => {
    const control = document.getElementById(id);
    control.value = value;
    control.dispatchEvent(new Event('input', { bubbles: true }));
  };
  field('title', `Bench ${Date.now()}`);
  field('text', text);
  const start = performance.now();
  document.getElementById('generate').click();
  return new Promise((resolve, reject) => {
    const check = () => {
      if (!document.getElementById('generate').disabled && marks.stored.length > 0) {
        const first = marks.stored[0];
        return resolve({
          toStored: first - start,
          synthesis: marks.audio[0].generationMs + marks.audio[0].setupMs,
          beforeRequest: marks.sent[0] - start,
          workerBeyondSynthesis: marks.replied[0] - marks.sent[0] - marks.audio[0].generationMs - marks.audio[0].setupMs,
          afterReply: first - marks.replied[0],
          libraryReads: marks.libraryReads,
          cardsDrawn: marks.cardsDrawn,
          longestTask: Math.max(0, ...marks.longTasks.filter((task) => task.start >= start && task.start < first).map((task) => task.duration)),
        });
      }
      if (performance.now() - start < boundMs) return setTimeout(check, 5);
      const shown = (id) => document.getElementById(id)?.textContent.trim();
      reject(
        new Error(
          `no stored section after ${boundMs} ms: card "${shown('generation-stage')}", status "${shown('message')}", ` +
            `${marks.sent.length} speech requests, ${marks.replied.length} replies`,
        ),
      );
    };
    check();
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// Should the application itself stop answering, the benchmark still ends, with an error.
const watchdog = setTimeout(
  () => {
    console.error('making benchmark: no result in time');
    process.exit(1);
  },
  sizes.length * (runs + 1) * makeBoundMs + 60_000,
);
watchdog.unref();

const hub = await startModelHub();
const app = launchApp();
let failed = false;
try {
  const pages = await waitForPages(app.port, [LIBRARY], 30_000);
  const library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
  const evaluate = (fn, arg) => library.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
  await library.send('Page.enable');
  await library.send('Page.addScriptToEvaluateOnNewDocument', { source: probe });
  console.log(`Make to the first section stored, tiny on-device voice loaded, in the application (${runs} runs each, medians)`);
  for (const size of sizes) {
    await waitForHostBridge(library);
    await evaluate(fillLibraryInPage, { templates: [seeded], count: size });
    await library.send('Page.navigate', { url: LIBRARY });
    await sleep(200);
    await waitForHostBridge(library);
    for (let waited = 0; !(await evaluate(() => document.activeElement?.matches('h1, h2'))); waited += 50) {
      if (waited > 30_000) throw new Error('the library page showed no first view');
      await sleep(50);
    }
    await evaluate(prepareMakingPage);
    await evaluate(timeMakeInPage, { text, boundMs: makeBoundMs });
    const rounds = [];
    for (let run = 0; run < runs; run++) rounds.push(await evaluate(timeMakeInPage, { text, boundMs: makeBoundMs }));
    const part = (name) => median(rounds.map((round) => round[name]));
    const own = rounds.map((round) => round.toStored - round.synthesis);
    console.log(`  ${size.toLocaleString('en-US')} sarvs: press to store ${ms(part('toStored'))}, of which the model's synthesis ${ms(part('synthesis'))}`);
    console.log(
      `    press to the speech request ${ms(part('beforeRequest'))}, the worker beyond synthesis ${ms(part('workerBeyondSynthesis'))}, ` +
        `reply to store ${ms(part('afterReply'))}; whole-library reads ${part('libraryReads')}, cards drawn ${part('cardsDrawn')}, longest task ${ms(part('longestTask'))}`,
    );
    console.log(
      `    the page's own part ${ms(median(own))} (runs ${own.map((value) => value.toFixed(0)).join(', ')} ms)   target ≤ ${targetMs} ms: ${median(own) <= targetMs ? 'ok' : 'OVER TARGET'}`,
    );
  }
  library.close();
} catch (error) {
  failed = true;
  console.error(`making benchmark: ${error.message}`);
} finally {
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  await app.stop();
  await hub.close();
}
process.exit(failed ? 1 : 0);
