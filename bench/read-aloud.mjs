// From the shortcut press to the pill's audio starting, on the real application with the tiny
// voice, beside the classic peer: a hot key bound with xbindkeys to `xsel -o | espeak-ng`.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/read-aloud.mjs
// Each round (RUNS=N, 10 by default) reads a selection three ways, one after the other: the
// application with the selection offered as PRIMARY (its main road), the application with a
// selection only a copy can reach (the fallback), and the peer on a display of its own, where the
// same key is bound. The press is timed from the moment the key events leave a client already
// connected to the X server, the way a keyboard's keys reach it: a key tool's own start-up is not
// the application's. The peer's audio goes to a pipe the bench reads (this machine has no sound
// device): its first bytes are the moment espeak-ng would hand them to the sound device. Ours is
// timed the same way: the moment the engine's audio thread renders the first sample of the reading
// that is not silence (a probe on that thread reads the clock as it renders it), or, where the audio
// element sounds, its "playing" event.
import { execFileSync, spawn } from 'node:child_process';
import { constants, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { Socket } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startModelHub } from '../tests/fixtures/model-hub.mjs';
import { launchApp, pageUrls } from '../tests/support/app.mjs';
import { hostBridgeReady, PageSession, waitForPages } from '../tests/support/cdp.mjs';
import { waitForPillMode, watchPill } from '../tests/support/pill-watch.mjs';
import { startKeyPresser } from '../tests/support/key-presser.mjs';
import { desktopTools } from '../tests/support/text-window.mjs';
import { startDisplay } from '../tests/support/x-display.mjs';

const runs = Number(process.env.RUNS ?? 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const now = () => performance.timeOrigin + performance.now();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const scratch = mkdtempSync(join(tmpdir(), 'quillo-read-aloud-'));
const display = await startDisplay();
const peerDisplay = await startDisplay();
const tools = desktopTools(display.display);
const peerTools = desktopTools(peerDisplay.display);
const hub = await startModelHub();
const app = launchApp({ env: { DISPLAY: display.display } });
const keys = await startKeyPresser(display.display);
const peerKeys = await startKeyPresser(peerDisplay.display);

// The peer: the same key, bound on its own display, its audio into a pipe held open here.
const audioPipe = join(scratch, 'peer-audio');
execFileSync('mkfifo', [audioPipe]);
const audio = new Socket({ fd: openSync(audioPipe, constants.O_RDWR | constants.O_NONBLOCK), readable: true, writable: false });
let audioChunks = [];
audio.on('data', () => audioChunks.push(now()));
const bindings = join(scratch, 'xbindkeysrc');
writeFileSync(bindings, `"xsel -o | espeak-ng --stdout > '${audioPipe}'"\n  Alt+Mod4 + t\n`);
const peer = spawn('xbindkeys', ['-n', '-f', bindings], { env: { ...process.env, DISPLAY: peerDisplay.display }, stdio: 'ignore' });
const peerExited = new Promise((resolve) => peer.on('exit', resolve));

const modes = { primary: 'offered as PRIMARY', fallback: 'reached by the copy' };
const figures = Object.fromEntries(Object.keys(modes).map((mode) => [mode, {
  keyTrip: [], shortcut: [], copy: [], capture: [], prepare: [], synthesis: [], reply: [], start: [], player: [], total: [], rest: [],
}]));
const peerFigures = { total: [], voice: [], rest: [] };

/**
 * Runs in the pill before its scripts: every buffer source that starts a sound longer than a
 * render quantum (the warm-up's is one) reports its start, and a probe on the audio thread reports
 * when the first sample that is not silence is rendered.
 */
function soundProbe() {
  const probe = "registerProcessor('first-sound', class extends AudioWorkletProcessor {" +
    'process(inputs) { const samples = inputs[0][0];' +
    ' if (samples && samples.some((sample) => sample !== 0)) { this.port.postMessage(Date.now()); return false; } return true; } });';
  const probeUrl = URL.createObjectURL(new Blob([probe], { type: 'text/javascript' }));
  const ready = new WeakSet();
  const RealContext = window.AudioContext;
  window.AudioContext = class extends RealContext {
    constructor(...args) {
      super(...args);
      // The probe joins the source in the same task as its start, before the thread renders it.
      this.audioWorklet.addModule(probeUrl).then(() => ready.add(this));
    }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    if (this.buffer?.length > 128) {
      window.__onSoundStart?.();
      if (ready.has(this.context)) {
        const node = new AudioWorkletNode(this.context, 'first-sound', { numberOfOutputs: 0 });
        node.port.onmessage = ({ data }) => window.__onSound?.(data);
        this.connect(node);
      }
    }
    return start.apply(this, args);
  };
}

/** The first section's synthesis as the pill logged it, after `from` characters of its log. */
const loggedSynthesis = (from) => Number(/\[pill\] section 1\/\d+ \w+ (\d+)ms/.exec(app.output.stderr.slice(from))?.[1] ?? NaN);

/** espeak-ng alone: started with the text on its standard input, to its first audio. */
async function peerVoiceAlone(text) {
  const started = now();
  const voice = spawn('espeak-ng', ['--stdout'], { stdio: ['pipe', 'pipe', 'ignore'] });
  const first = new Promise((resolve) => voice.stdout.once('data', () => resolve(now())));
  voice.stdout.resume();
  voice.stdin.end(text);
  const firstAt = await first;
  await new Promise((resolve) => voice.on('close', resolve));
  return firstAt - started;
}

/** Waits until the peer's audio has stopped coming for a while: its espeak-ng has ended. */
async function peerQuiet() {
  while (audioChunks.length && now() - audioChunks.at(-1) < 400) await sleep(50);
}

// A benchmark never hangs: past this bound it stops, cleans up, prints what it has and fails.
const boundMs = Number(process.env.BOUND_MS ?? 15 * 60_000);
let boundTimer;
const bound = new Promise((_, reject) => {
  boundTimer = setTimeout(() => reject(new Error(`stopped after ${boundMs / 1000} s without finishing`)), boundMs);
});
let unfinished = null;
try {
  const rounds = (async () => {
    const pages = await waitForPages(app.port, pageUrls);
    const pill = await PageSession.open(pages.find((page) => page.url === pageUrls[0]).webSocketDebuggerUrl);
    // The probe on the audio thread is a worklet module of the bench's own, which the page's policy
    // would refuse: the pill is loaded again without it, with the probe's set-up run before its scripts.
    await pill.send('Page.enable');
    await pill.send('Page.setBypassCSP', { enabled: true });
    await pill.send('Page.addScriptToEvaluateOnNewDocument', { source: `(${soundProbe})()` });
    await pill.send('Page.reload');
    await sleep(500);
    await pill.evaluate(hostBridgeReady);
    await watchPill(pill);
    await waitForPillMode(pill, 'idle');
    await pill.evaluate(`(async () => {
      window.__marks = {};
      const now = () => performance.timeOrigin + performance.now();
      await __QUILLO_HOST__.listen('capture-started', () => { window.__marks.started = now(); });
      await __QUILLO_HOST__.listen('speak', () => { window.__marks.speak = now(); });
      // The reading asks the voice for its first section through the voice's worker.
      const postMessage = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (message?.type === 'generate') window.__marks.asked ??= now();
        return postMessage.call(this, message, ...rest);
      };
      // The element takes a section as an object address; the bridge's first sound is a buffer source.
      const createObjectURL = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        window.__marks.handed ??= now();
        return createObjectURL.call(URL, blob);
      };
      const audio = document.getElementById('audio');
      audio.addEventListener('playing', () => { if (!audio.muted) window.__marks.playing ??= now(); });
      window.__onSoundStart = () => { window.__marks.handed ??= now(); };
      window.__onSound = (renderedAt) => { window.__marks.playing ??= renderedAt; };
      // The audio system's own buffer: the most a started sound waits for its first render.
      const context = new AudioContext();
      window.__audioBuffer = { seconds: context.baseLatency, rate: context.sampleRate };
      context.close();
      return true;
    })()`);
    const audioBuffer = await pill.evaluate('window.__audioBuffer');
    console.log(`the audio context renders ${(audioBuffer.seconds * 1000).toFixed(1)} ms at a time at ${audioBuffer.rate} Hz`);

    /** One press on the application, the selection offered as PRIMARY or only copied. */
    async function ours(mode, text) {
      const window = await tools.openTextWindow(text, { primary: mode === 'primary' });
      await pill.evaluate('window.__marks = {}');
      const logged = app.output.stderr.length;
      const press = await keys.down('alt+super+t');
      const pressedAt = press.sent;
      await keys.up('alt+super+t');
      let marks;
      for (;;) {
        marks = await pill.evaluate('window.__marks');
        if (marks.playing) break;
        await sleep(10);
      }
      const synthesis = loggedSynthesis(logged);
      const total = marks.playing - pressedAt;
      const f = figures[mode];
      f.keyTrip.push(press.synced - press.sent);
      f.shortcut.push(marks.started - pressedAt);
      f.copy.push(marks.speak - marks.started);
      f.capture.push(marks.speak - pressedAt);
      f.prepare.push(marks.asked - marks.speak);
      f.synthesis.push(synthesis);
      f.player.push(marks.playing - marks.asked - synthesis);
      f.reply.push(marks.handed - marks.asked - synthesis);
      f.start.push(marks.playing - marks.handed);
      f.total.push(total);
      f.rest.push(total - synthesis);
      const last = (key) => f[key].at(-1).toFixed(0);
      console.log(
        `  ${mode}: shortcut ${last('shortcut')} ms (the key's trip to the server ${last('keyTrip')} ms), ` +
          `capture's own ${last('copy')} ms, planning ${last('prepare')} ms, synthesis ${synthesis} ms, ` +
          `player ${last('player')} ms (the voice's answer ${last('reply')} ms, the audio's start ` +
          `${last('start')} ms); all but the synthesis ${last('rest')} ms`,
      );
      await waitForPillMode(pill, 'idle', 120000);
      await window.stop();
    }

    /** One press on the peer's display, the same selection offered as PRIMARY there. */
    async function classicPeer(text) {
      const window = await peerTools.openTextWindow(text, { primary: true });
      await peerQuiet();
      audioChunks = [];
      const press = await peerKeys.down('alt+super+t');
      await peerKeys.up('alt+super+t');
      const deadline = now() + 30_000;
      while (!audioChunks.length) {
        if (now() > deadline) throw new Error('the peer gave no audio: is xbindkeys running?');
        await sleep(2);
      }
      const total = audioChunks[0] - press.sent;
      await peerQuiet();
      await window.stop();
      const voice = await peerVoiceAlone(text);
      peerFigures.total.push(total);
      peerFigures.voice.push(voice);
      peerFigures.rest.push(total - voice);
      console.log(`  peer: press to its first audio ${total.toFixed(0)} ms; espeak-ng alone ${voice.toFixed(0)} ms`);
    }

    for (let run = 0; run < runs; run += 1) {
      console.log(`round ${run + 1}:`);
      const text = `Round ${run + 1} reads this sentence. Then another one follows it.`;
      await ours('primary', text);
      await ours('fallback', text);
      await classicPeer(text);
    }
    pill.close();
  })();
  // Once the bound has passed, what the rounds still do fails against a stopped application.
  rounds.catch(() => {});
  await Promise.race([rounds, bound]);
} catch (error) {
  unfinished = error;
} finally {
  clearTimeout(boundTimer);
  audio.destroy();
  if (peer.exitCode === null && peer.signalCode === null) peer.kill('SIGTERM');
  await peerExited;
  await keys.stop();
  await peerKeys.stop();
  await app.stop();
  await hub.close();
  await display.stop();
  await peerDisplay.stop();
  rmSync(scratch, { recursive: true, force: true });
}

if (unfinished) {
  console.log(`${unfinished.message}: ${figures.primary.total.length} of ${runs} rounds done (printed above)`);
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  if (figures.primary.total.length === 0 || peerFigures.total.length === 0) process.exit(1);
  process.exitCode = 1;
}
const ms = (values) => `${median(values).toFixed(0)} ms`;
const main = figures.primary;
console.log(`shortcut to audio sounding (its first sample rendered, or the element's "playing"), median of ${runs} rounds on the tiny voice, the selection offered as PRIMARY:`);
console.log(`  the key's trip to the X server           ${ms(main.keyTrip)} (counted in the shortcut)`);
console.log(`  shortcut (press to "capture-started")     ${ms(main.shortcut)}`);
console.log(`  capture's own ("capture-started" to "speak")  ${ms(main.copy)}`);
console.log(`  capture (press to "speak")                ${ms(main.capture)}`);
console.log(`  planning ("speak" to the voice asked)      ${ms(main.prepare)}`);
console.log(`  first section's synthesis (model's own)   ${ms(main.synthesis)}`);
console.log(`  after the synthesis to the sound            ${ms(main.player)}`);
console.log(`    of which the voice's answer (to the sound handed to the audio system) ${ms(main.reply)}`);
console.log(`    and the audio's start (handed to sounding)  ${ms(main.start)}`);
console.log(`  total ${ms(main.total)}; everything but the synthesis ${ms(main.rest)}`);
console.log(`  everything but the synthesis up to the sound handed to the audio system (the element's source set, or the ` +
  `buffer source started), before the system's next render: ${ms(main.rest.map((rest, round) => rest - main.start[round]))}`);
console.log(`the capture's share by where the selection comes from:`);
for (const [mode, what] of Object.entries(modes)) {
  const f = figures[mode];
  console.log(`  ${what}: capture's own ${ms(f.copy)}, press to "speak" ${ms(f.capture)}, ` +
    `total ${ms(f.total)}, everything but the synthesis ${ms(f.rest)}`);
}
console.log('the classic peer (xbindkeys, `xsel -o | espeak-ng`):');
console.log(`  press to its first audio ${ms(peerFigures.total)}; espeak-ng alone to its first audio ${ms(peerFigures.voice)}; ` +
  `the rest ${ms(peerFigures.rest)}`);
const met = median(main.rest) <= median(peerFigures.total);
console.log(`target: everything but the synthesis (${ms(main.rest)}) at most the peer's press to audio ` +
  `(${ms(peerFigures.total)}): ${met ? 'met' : 'NOT met'}`);
console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
