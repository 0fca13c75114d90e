// Times the real capture: from the trigger ("capture-started" reaching the pill page) to "speak"
// reaching it, for a selection in a window that copies at once, with a clipboard to save and put
// back. Needs the test build (`scripts/build.sh test`). Run with `node bench/capture.mjs`; it
// starts a private X server of its own.
import { spawnSync } from 'node:child_process';

import { launchApp, pageUrls } from '../tests/support/app.mjs';
import { hostBridgeReady, PageSession, waitForPages } from '../tests/support/cdp.mjs';
import { desktopTools } from '../tests/support/text-window.mjs';
import { startDisplay } from '../tests/support/x-display.mjs';

// Node 20 has WebSocket, which the DevTools client needs, only behind a flag.
if (typeof WebSocket === 'undefined') {
  const rerun = spawnSync(process.execPath, ['--experimental-websocket', import.meta.filename], { stdio: 'inherit' });
  process.exit(rerun.status ?? 1);
}

const warmRuns = 3;
const timedRuns = 30;
const targetMs = 100;

const recordTimes = `(async () => {
  window.__times = [];
  let started = 0;
  await __QUILLO_HOST__.listen('capture-started', () => { started = performance.now(); });
  await __QUILLO_HOST__.listen('speak', () => window.__times.push(performance.now() - started));
  await __QUILLO_HOST__.listen('capture-failed', () => window.__times.push(-1));
  return true;
})()`;

const display = await startDisplay();
const tools = desktopTools(display.display);
const app = launchApp({ env: { DISPLAY: display.display } });
let pill;
let window;
let clipboard;
try {
  const pages = await waitForPages(app.port, pageUrls);
  pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
  await pill.evaluate(hostBridgeReady);
  await pill.evaluate(recordTimes);
  clipboard = await tools.ownClipboard('earlier clipboard text', 'application/x-quillo-bench', 'x'.repeat(4096));
  window = await tools.openTextWindow('A sentence in a window that copies at once.');

  const times = [];
  for (let run = 0; run < warmRuns + timedRuns; run++) {
    await tools.keyDown('alt+super+t');
    await tools.keyUp('alt+super+t');
    let ms;
    for (let wait = 0; wait < 250 && ms === undefined; wait++) {
      ms = await pill.evaluate('window.__times.shift()');
      if (ms === undefined) await new Promise((r) => setTimeout(r, 10));
    }
    if (ms === undefined || ms < 0) throw new Error(`capture ${run} did not end in "speak"`);
    if (run >= warmRuns) times.push(ms);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const verdict = median <= targetMs ? 'ok' : 'OVER TARGET';
  console.log(
    `${'trigger to "speak" (real X11 capture)'.padEnd(40)} median ${median.toFixed(1)} ms, fastest ${times[0].toFixed(1)} ms, ` +
      `slowest ${times.at(-1).toFixed(1)} ms over ${timedRuns} runs   target median ≤ ${targetMs} ms: ${verdict}`,
  );
} finally {
  pill?.close();
  await window?.stop();
  await clipboard?.stop();
  await app.stop();
  await display.stop();
}
