// Round trip of a page command through the real bridge: invoke in the page to resolved promise.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/bridge.mjs
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForPages } from '../tests/support/cdp.mjs';

const PILL = 'quillo://localhost/index.html';
const calls = Number(process.env.CALLS ?? 500);

const app = launchApp();
try {
  const pages = await waitForPages(app.port, [PILL]);
  const pill = await PageSession.open(pages.find((p) => p.url === PILL).webSocketDebuggerUrl);
  const times = await pill.evaluate(`(async () => {
    const host = globalThis.__QUILLO_HOST__;
    for (let i = 0; i < 20; i += 1) await host.invoke('set_busy', { busy: i % 2 === 0 });
    const times = [];
    for (let i = 0; i < ${calls}; i += 1) {
      const started = performance.now();
      await host.invoke('set_busy', { busy: i % 2 === 0 });
      times.push(performance.now() - started);
    }
    return times;
  })()`);
  pill.close();
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2);
  console.log(`set_busy round trip over ${calls} calls: median ${at(0.5)} ms, p90 ${at(0.9)} ms, ` +
    `max ${at(1)} ms; target median 2 ms`);
} finally {
  await app.stop();
}
