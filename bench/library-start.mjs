// The library page's start in the application: from navigation start to the first view shown
// with its heading focused, with an empty library. Target: 150 ms.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/library-start.mjs
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';

const LIBRARY = 'quillo://localhost/app.html';
const runs = Number(process.env.RUNS ?? 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Marks the moment a view's heading takes the focus, in milliseconds since navigation start.
const focusProbe = `(() => {
  const focus = HTMLElement.prototype.focus;
  HTMLElement.prototype.focus = function (...args) {
    focus.apply(this, args);
    if (window.__firstViewAt === undefined && document.activeElement === this && this.matches('h1, h2')) {
      const view = this.closest('section[id$="-view"]');
      if (view && !view.hidden) window.__firstViewAt = performance.now();
    }
  };
})()`;

const app = launchApp();
try {
  const pages = await waitForPages(app.port, [LIBRARY], 30000);
  const library = await PageSession.open(pages.find((p) => p.url === LIBRARY).webSocketDebuggerUrl);
  await library.send('Page.enable');
  await library.send('Page.addScriptToEvaluateOnNewDocument', { source: focusProbe });
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    await library.send('Page.navigate', { url: LIBRARY });
    let at;
    for (;;) {
      try {
        at = await library.evaluate(`window.__firstViewAt ?? null`);
      } catch (error) {
        if (!/context was destroyed|Cannot find context/i.test(error.message)) throw error;
      }
      if (typeof at === 'number') break;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    times.push(at);
    await waitForHostBridge(library);
  }
  const sarvs = await library.evaluate(`new Promise((resolve) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onsuccess = () => {
      const count = opening.result.transaction('articles').objectStore('articles').count();
      count.onsuccess = () => resolve(count.result);
    };
  })`);
  library.close();
  console.log(
    `library page, navigation start to first view shown and focused (${sarvs} sarvs): median ${median(times).toFixed(1)} ms ` +
      `over ${runs} loads (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}); target 150 ms`,
  );
} finally {
  await app.stop();
}
