// From the shortcut press to the pill's audio starting, on the real application with the tiny
// voice. Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/read-aloud.mjs
// The press is timed from the moment the key events leave a client already connected to the X
// server, the way a keyboard's keys reach it: a key tool's own start-up is not the application's.
import { readFileSync } from 'node:fs';
import { startModelHub } from '../tests/fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../tests/support/app.mjs';
import { PageSession, waitForPages } from '../tests/support/cdp.mjs';
import { waitForPillMode, watchPill } from '../tests/support/pill-watch.mjs';
import { startKeyPresser } from '../tests/support/key-presser.mjs';
import { desktopTools } from '../tests/support/text-window.mjs';
import { startDisplay } from '../tests/support/x-display.mjs';

const runs = Number(process.env.RUNS ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const display = await startDisplay();
const tools = desktopTools(display.display);
const hub = await startModelHub();
const app = launchApp({ env: { DISPLAY: display.display } });
const keys = await startKeyPresser(display.display);
const figures = { keyTrip: [], shortcut: [], copy: [], capture: [], prepare: [], synthesis: [], reply: [], start: [], player: [], total: [], rest: [] };
try {
  const pages = await waitForPages(app.port, pageUrls);
  const pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
  await watchPill(pill);
  await waitForPillMode(pill, 'idle');
  await pill.evaluate(`(async () => {
    window.__marks = {};
    const now = () => performance.timeOrigin + performance.now();
    await __QUILLO_HOST__.listen('capture-started', () => { window.__marks.started = now(); });
    await __QUILLO_HOST__.listen('speak', () => { window.__marks.speak = now(); });
    new MutationObserver(() => {
      if (document.getElementById('status').textContent === 'Recording…') window.__marks.recording ??= now();
    }).observe(document.getElementById('pill'), { subtree: true, childList: true, characterData: true });
    // The player takes the first section as an object address.
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.__marks.handed ??= now();
      return createObjectURL.call(URL, blob);
    };
    document.getElementById('audio').addEventListener('playing', () => { window.__marks.playing ??= now(); });
    return true;
  })()`);

  for (let run = 0; run < runs; run += 1) {
    const window = await tools.openTextWindow(`Run ${run + 1} reads this sentence. Then another one follows it.`);
    await pill.evaluate('window.__marks = {}');
    const logged = app.output.stderr.length;
    const press = await keys.down('alt+super+t');
    const pressedAt = press.sent;
    await keys.up('alt+super+t');
    let marks;
    for (;;) {
      marks = await pill.evaluate('window.__marks');
      if (marks.playing) break;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    const synthesis = Number(/\[pill\] section 1\/\d+ \w+ (\d+)ms/.exec(app.output.stderr.slice(logged))?.[1] ?? NaN);
    const total = marks.playing - pressedAt;
    figures.keyTrip.push(press.synced - press.sent);
    figures.shortcut.push(marks.started - pressedAt);
    figures.copy.push(marks.speak - marks.started);
    figures.capture.push(marks.speak - pressedAt);
    figures.prepare.push(marks.recording - marks.speak);
    figures.synthesis.push(synthesis);
    figures.player.push(marks.playing - marks.recording - synthesis);
    figures.reply.push(marks.handed - marks.recording - synthesis);
    figures.start.push(marks.playing - marks.handed);
    figures.total.push(total);
    figures.rest.push(total - synthesis);
    const last = (key) => figures[key].at(-1).toFixed(0);
    console.log(
      `run ${run + 1}: shortcut ${last('shortcut')} ms (the key's trip to the server ${last('keyTrip')} ms), copy ${last('copy')} ms, ` +
        `planning and storing ${last('prepare')} ms, synthesis ${synthesis} ms, player ${last('player')} ms ` +
        `(the voice's answer and the WAV ${last('reply')} ms, the audio's start ${last('start')} ms); ` +
        `all but the synthesis ${last('rest')} ms`,
    );
    await waitForPillMode(pill, 'idle', 120000);
    await window.stop();
  }
  pill.close();
} finally {
  await keys.stop();
  await app.stop();
  await hub.close();
  await display.stop();
}

const ms = (values) => `${median(values).toFixed(0)} ms`;
console.log(`shortcut to audio playing, median of ${runs} runs on the tiny voice:`);
console.log(`  the key's trip to the X server           ${ms(figures.keyTrip)} (counted in the shortcut)`);
console.log(`  shortcut (press to "capture-started")     ${ms(figures.shortcut)}`);
console.log(`  copy ("capture-started" to "speak")       ${ms(figures.copy)}`);
console.log(`  capture (press to "speak")                ${ms(figures.capture)}`);
console.log(`  planning and storing ("speak" to "Recording…") ${ms(figures.prepare)}`);
console.log(`  first section's synthesis (model's own)   ${ms(figures.synthesis)}`);
console.log(`  player's load (section ready to playing) ${ms(figures.player)}`);
console.log(`    of which the voice's answer and the WAV   ${ms(figures.reply)}`);
console.log(`    and the audio's start (handed to playing) ${ms(figures.start)}`);
console.log(`  total ${ms(figures.total)}; everything but the synthesis ${ms(figures.rest)} (target 120 ms)`);
console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
