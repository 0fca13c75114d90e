// A remote section's own cost beyond the service's answer in the application's own web view
// (Qt WebEngine), against the loopback fakes of both services: the whole call, the bare answer,
// and the page's main-thread time that the call adds, from the engine's own CPU profile.
// It also times the engine's own MP3 decoder alone on the same answer: the floor under the
// ElevenLabs call. Last, it makes a sarv of 40 sections with ElevenLabs through the library page's
// own Make, as a user does (the cost question answered on the display), and takes the longest task
// of the page's main thread from the engine's trace while it is made (target: none over 50 ms).
// The section code is the pages' remote-voices module, bundled for the page as the build does.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/remote-voices-app.mjs
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';

import { startSpeechServiceFakes } from '../tests/fixtures/speech-services.mjs';
import { loopbackDeployment } from '../tests/support/build-pages.mjs';
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForHostBridge, waitForPages } from '../tests/support/cdp.mjs';
import { sleep, startWindowManager, waitFor, xdotool } from '../tests/support/desktop.mjs';
import { forgetProviderKeys, storeProviderKey } from '../tests/support/library-app.mjs';
import { prepareMakingPage, pressMakeInPage } from '../tests/support/making-page.mjs';
import { planSections } from '../web/pipeline/sections/section-planning.js';
import { reportingFigures } from './finish.mjs';
import { longestMainThreadTask, tracePage } from './page-trace.mjs';

const LIBRARY = 'quillo://localhost/app.html';
const repoRoot = join(import.meta.dirname, '..');
const rounds = Number(process.env.RUNS ?? 3);
const callsPerRound = 12;
const limitMs = 480_000;
/**
 * ElevenLabs' own cost may be at most half as much again as it was with the decoder of our own that
 * the engine's replaced (MP3 frames decoded in slices side by side on several workers, resampled by
 * our own filter). This benchmark measured that at 24-32 ms, median 27 ms, in this web view at a load
 * average near 9 on 8 cores (29-52 ms at a load average of 20-30). No task of the page may pass
 * 50 ms while a sarv is made.
 */
const ownDecoderMs = 27;
const targets = { elevenLabsOwnMs: 1.5 * ownDecoderMs, longestTaskMs: 50 };

const sentence = 'A voice, an idea, and enough space to follow it through to the end. ';
const text = sentence.repeat(7).slice(0, 450);
const configs = {
  deepinfra: { provider: 'deepinfra', key: 'bench-key', voice: 'af_heart', model: 'hexgrad/Kokoro-82M' },
  elevenlabs: { provider: 'elevenlabs', key: 'bench-key', voice: 'benchVoice', model: 'eleven_flash_v2_5' },
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const sarvSections = 40;
/** Sentences that the planner packs two to a section, so the sections are of a full section's length. */
const longSentence =
  'A voice, an idea, and enough space to follow it through to the end, with a few more words that carry the thought along, ' +
  'past the turn of the page and into the quiet part where a long sentence finally comes to its rest. ';
const sarvText = (() => {
  let whole = '';
  while (planSections(whole).length < sarvSections) whole += longSentence;
  return whole;
})();

/** The remote section worker as the test build serves it. */
const builtWorker = `quillo://localhost/assets/${readdirSync(join(repoRoot, 'build/test/dist/assets')).find((name) => name.startsWith('remote-section.worker-'))}`;

/** The in-page half as one script, the pages' own modules in it with the loopback hosts. */
async function benchScript() {
  const deployment = JSON.parse(readFileSync(loopbackDeployment, 'utf8'));
  const result = await build({
    entryPoints: [join(repoRoot, 'bench/pages/remote-bench.js')],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'remoteBench',
    define: { __QUILLO_DEEPINFRA_API__: JSON.stringify(deployment.deepinfraApi), __QUILLO_ELEVENLABS_API__: JSON.stringify(deployment.elevenlabsApi) },
    plugins: [
      {
        name: 'repository-paths',
        setup(builder) {
          builder.onResolve({ filter: /^\/web\// }, (args) => ({ path: join(repoRoot, args.path) }));
          // The section worker is the one the application's build serves.
          builder.onLoad({ filter: /remote-section\.js$/ }, (args) => ({
            contents: readFileSync(args.path, 'utf8').replace(/new URL\('\.\/remote-section\.worker\.js', import\.meta\.url\)/, JSON.stringify(builtWorker)),
            loader: 'js',
          }));
        },
      },
    ],
  });
  return result.outputFiles[0].text;
}

/**
 * Milliseconds the page's main thread spent in script, in the engine's functions that script
 * called, and in garbage collection, from a CPU profile. The engine's own "(program)" time is left
 * out with the idle time: on a loaded machine it is mostly the message loop and varies more from
 * run to run than the whole call costs.
 */
function busyMs(profile) {
  const idle = new Set(profile.nodes.filter((node) => ['(idle)', '(program)'].includes(node.callFrame.functionName)).map((node) => node.id));
  let busy = 0;
  profile.samples.forEach((id, i) => {
    if (!idle.has(id)) busy += profile.timeDeltas[i] ?? 0;
  });
  return busy / 1000;
}

/** Runs `expression` (a promise of a number: the calls made) under the profiler; main-thread ms per call. */
async function profiledPerCall(library, expression) {
  await library.send('Profiler.setSamplingInterval', { interval: 100 });
  await library.send('Profiler.start');
  const calls = await library.evaluate(expression);
  const { profile } = await library.send('Profiler.stop');
  return busyMs(profile) / calls;
}

const figures = Object.fromEntries(Object.keys(configs).map((name) => [name, []]));
/** The engine's decoder alone on the ElevenLabs answer's MP3, a round each. */
const decoders = [];
/** Each Make of the ElevenLabs sarv: its longest main-thread task, its steps, and its time. */
const makes = [];

// Runs in the page: settles once the run has ended, "ready", or fails with what paused it.
function runEndedInPage() {
  const panel = document.getElementById('generation-panel');
  const make = document.getElementById('generate');
  return new Promise((resolve, reject) => {
    const check = () => {
      if (make.disabled) return;
      if (panel.dataset.stage === 'ready') resolve(true);
      else if (panel.dataset.stage === 'paused') reject(new Error(`the Make paused: ${document.getElementById('generation-stage').textContent}`));
      else return;
      observer.disconnect();
    };
    const observer = new MutationObserver(check);
    observer.observe(panel, { attributes: true, attributeFilter: ['data-stage'] });
    observer.observe(make, { attributes: true, attributeFilter: ['disabled'] });
  });
}

/**
 * Chooses ElevenLabs in the settings with a stored key and a voice, as a user does.
 * @param {PageSession} library
 */
async function chooseElevenLabs(library) {
  const evaluate = (fn, arg) => library.evaluate(`(${fn})(${JSON.stringify(arg ?? null)})`);
  const key = 'xi-bench-key';
  await storeProviderKey(library, 'elevenlabs', key);
  await evaluate(prepareMakingPage);
  await evaluate(() => {
    const set = (id, value, type) => {
      const control = document.getElementById(id);
      control.value = value;
      control.dispatchEvent(new Event(type, { bubbles: true }));
    };
    set('provider', 'elevenlabs', 'change');
    set('eleven-voice', 'benchVoice', 'input');
    return true;
  });
  await waitFor(() => evaluate((key) => document.getElementById('api-key').value === key, key), { what: 'the stored key in the key field' });
}

/**
 * One Make of the 40-section sarv under the engine's trace, the cost question answered with its
 * default button.
 */
async function timedMake(library, app) {
  const visibleWindows = async () => (await xdotool('search', '--onlyvisible', '--pid', app.child.pid).catch(() => '')).trim().split('\n');
  // What the benchmark's earlier calls left in the page's heap is not the Make's to collect.
  await library.send('HeapProfiler.collectGarbage');
  const known = await visibleWindows();
  let ms = 0;
  const events = await tracePage(library, async () => {
    const start = performance.now();
    await library.evaluate(`(${pressMakeInPage})(${JSON.stringify({ title: 'Forty sections', text: sarvText })})`);
    const question = await waitFor(async () => (await visibleWindows()).find((id) => id && !known.includes(id)), { what: 'the cost question', timeoutMs: 30_000 });
    await xdotool('windowactivate', '--sync', question);
    await sleep(200);
    await xdotool('key', '--clearmodifiers', 'Return');
    await library.evaluate(`(${runEndedInPage})()`);
    ms = performance.now() - start;
  });
  makes.push({ ...longestMainThreadTask(events, LIBRARY), seconds: ms / 1000 });
}

function report() {
  console.log(`a remote section of ${text.length} characters in the app's web view, ${callsPerRound} calls a round, medians of each round:`);
  const ms = (value) => `${value.toFixed(1)} ms`;
  for (const [name, list] of Object.entries(figures)) {
    for (const [round, r] of list.entries()) {
      const own = r.whole - r.answer;
      const limit = targets.elevenLabsOwnMs;
      const target = name === 'elevenlabs' ? ` (target ≤ ${ms(limit)}, 1.5 × our own decoder's ${ms(ownDecoderMs)}: ${own <= limit ? 'ok' : 'OVER'})` : '';
      console.log(
        `  ${name.padEnd(10)} round ${round + 1}: answer ${ms(r.answer)}, whole ${ms(r.whole)}: own ${ms(own)}${target},` +
          ` of it on the main thread ${ms(r.mainWhole - r.mainAnswer)}; main thread per whole call ${ms(r.mainWhole)},` +
          ` per bare answer read on the page ${ms(r.mainAnswer)}; ${(r.samples / 24000).toFixed(1)} s of audio`,
      );
    }
  }
  for (const [round, d] of decoders.entries()) {
    console.log(`  the engine's decoder alone, ElevenLabs' MP3 (${d.seconds.toFixed(1)} s) at 24,000 Hz, round ${round + 1}: ${ms(d.ms)}`);
  }
  for (const [round, make] of makes.entries()) {
    const over = make.ms > targets.longestTaskMs;
    console.log(
      `  a Make of ${sarvSections} ElevenLabs sections in the library page, round ${round + 1}: longest task of the page's main thread ${ms(make.ms)}` +
        ` (${make.cpuMs === undefined ? 'thread times untraced' : `${ms(make.cpuMs)} of it on the thread, at most ${ms(make.mostCpuMs)} on the thread in any task`};` +
        ` target ≤ ${targets.longestTaskMs}:` +
        ` ${over ? 'OVER' : 'ok'}${over ? `; its longest steps: ${make.steps.join('; ') || 'none traced'}` : ''}), the Make took ${make.seconds.toFixed(1)} s`,
    );
  }
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
}

const fakes = await startSpeechServiceFakes();
// The cost question of a Make is the application's own dialog, answered on the display.
const manager = await startWindowManager();
const app = launchApp();
const bound = setTimeout(() => {
  report();
  console.error(`the benchmark did not finish within ${limitMs} ms`);
  process.exit(1);
}, limitMs);
try {
  await reportingFigures(async () => {
    const pages = await waitForPages(app.port, [LIBRARY], 60_000);
    const library = await PageSession.open(pages.find((page) => page.url === LIBRARY).webSocketDebuggerUrl);
    await library.send('Profiler.enable');
    await library.evaluate(`${await benchScript()}; window.remoteBench = remoteBench; true`);
    for (let round = 0; round < rounds; round += 1) {
      for (const [name, config] of Object.entries(configs)) {
        const options = JSON.stringify({ config, text, runs: callsPerRound });
        const times = await library.evaluate(`remoteBench.benchSection(${options})`);
        const mainWhole = await profiledPerCall(library, `remoteBench.repeatCalls(${JSON.stringify({ config, text, runs: callsPerRound, answerOnly: false })})`);
        const mainAnswer = await profiledPerCall(library, `remoteBench.repeatCalls(${JSON.stringify({ config, text, runs: callsPerRound, answerOnly: true })})`);
        figures[name].push({ ...times, mainWhole, mainAnswer });
      }
      decoders.push(await library.evaluate(`remoteBench.benchDecoder(${JSON.stringify({ config: configs.elevenlabs, text, runs: callsPerRound })})`));
    }
    await waitForHostBridge(library);
    await chooseElevenLabs(library);
    try {
      for (let round = 0; round < rounds; round += 1) await timedMake(library, app);
    } finally {
      await forgetProviderKeys(library);
    }
    library.close();
  }, report);
} finally {
  clearTimeout(bound);
  await app.stop();
  await fakes.close();
  await manager.stop();
}
