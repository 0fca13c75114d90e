// The reader following a long sarv's audio in the application's own web view: how long the main
// thread works per frame because of the highlighter (its animation-frame step, and the style,
// layout and paint that a moved mark causes), from the engine's own trace.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/reader-app.mjs
import { availableParallelism, loadavg } from 'node:os';
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';
import { waitFor } from '../tests/support/desktop.mjs';
import { seededSarv, sectionsOf, seedLibraryExpression } from '../tests/support/library-seed.mjs';
import { tracePage } from './page-trace.mjs';
import { longArticle } from './pages/long-sarv.js';

const LIBRARY = 'quillo://localhost/app.html';
const sectionSeconds = 0.5;
const playSeconds = Number(process.env.PLAY_SECONDS ?? 10);
const frameBudget = 16;

const { text, parts } = longArticle(250_000);
const seeded = seededSarv({ id: 'reader-bench', title: 'A long article', text, parts, status: 'ready' }, sectionsOf(parts.length, sectionSeconds));
const sarv = seeded.record;

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? 0;
  return `${sorted.length} events: median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, longest ${(sorted.at(-1) ?? 0).toFixed(2)} ms`;
};

const app = launchApp();
try {
  const pages = await waitForPages(app.port, [LIBRARY]);
  const library = await PageSession.open(pages.find((page) => page.url === LIBRARY).webSocketDebuggerUrl);
  await library.evaluate(seedLibraryExpression([seeded]));
  await library.evaluate(`location.hash = '#read=${sarv.id}'; location.reload(); true`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await waitForHostBridge(library);
  await waitFor(
    () => library.evaluate(`document.querySelectorAll('#reading-text > span').length === ${parts.length} && !document.getElementById('reading-view').hidden`),
    { what: 'the reader showing the long sarv', timeoutMs: 30000 },
  );
  let moves = 0;
  let scrolledTo = 0;
  const events = await tracePage(library, async () => {
    [moves, scrolledTo] = await library.evaluate(`new Promise((resolve) => {
      const audio = document.getElementById('audio');
      let moves = 0;
      const observer = new MutationObserver((records) => {
        moves += records.filter((record) => record.target.classList.contains('reading-current')).length;
      });
      observer.observe(document.getElementById('reading-text'), { subtree: true, attributeFilter: ['class'] });
      audio.currentTime = 60;
      audio.play().then(() => setTimeout(() => { audio.pause(); observer.disconnect(); resolve([moves, Math.round(scrollY)]); }, ${playSeconds * 1000}));
    })`);
  });

  // The page's renderer main thread: the one that ran the highlighter's animation frames.
  const frames = events.filter((event) => event.name === 'FireAnimationFrame' && event.ph === 'X');
  const mainThread = frames[0] ? `${frames[0].pid}:${frames[0].tid}` : null;
  const onMain = (event) => `${event.pid}:${event.tid}` === mainThread && event.ph === 'X';
  const durations = (name) => events.filter((event) => event.name === name && onMain(event)).map((event) => event.dur / 1000);
  // A frame's main-thread work is the task that runs its animation frames, style, layout and paint.
  const tasks = events.filter((event) => event.name === 'RunTask' && onMain(event));
  const frameTasks = tasks.filter((task) => frames.some((frame) => frame.ts >= task.ts && frame.ts <= task.ts + task.dur));
  const frameWork = frameTasks.map((task) => task.dur / 1000);
  // Thread time leaves out the time the thread waited for a core, which a loaded machine adds.
  const frameThreadTime = frameTasks.filter((task) => task.tdur !== undefined).map((task) => task.tdur / 1000);
  const rendering = ['FireAnimationFrame', 'UpdateLayoutTree', 'Layout', 'Paint', 'PrePaint'].map((name) => [name, durations(name)]);

  console.log(`load average while measuring: ${loadavg().map((load) => load.toFixed(1)).join(', ')} on ${availableParallelism()} cores`);
  console.log(`the reader following a sarv of ${text.length.toLocaleString('en-US')} characters in ${parts.length} sections ` +
    `for ${playSeconds} s of playback (sections of ${sectionSeconds} s; the mark moved ${moves} times, the window scrolled to ${scrolledTo} px)`);
  console.log(`  main-thread work per frame`.padEnd(30) + stats(frameWork));
  console.log(`    of which on a core`.padEnd(30) + stats(frameThreadTime));
  for (const [name, values] of rendering) console.log(`  ${name}`.padEnd(30) + stats(values));
  const verdict = (value) => (value <= frameBudget ? 'ok' : 'OVER TARGET');
  const longest = Math.max(0, ...frameWork);
  const longestOnCore = Math.max(0, ...frameThreadTime);
  console.log(`  longest frame while following: ${longest.toFixed(2)} ms (${longestOnCore.toFixed(2)} ms on a core)   ` +
    `target ≤ ${frameBudget} ms: ${verdict(longest)} (on a core: ${verdict(longestOnCore)})`);
  library.close();
} finally {
  await app.stop();
}
