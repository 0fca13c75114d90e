// A remote section's own cost beyond the service's answer in the application's own web view
// (Qt WebEngine), against the loopback fakes of both services: the whole call, the bare answer,
// and the page's main-thread time that the call adds, from the engine's own CPU profile.
// It also times the engine's own MP3 decoders alone on the same answer: the floor under the
// ElevenLabs call.
// The section code is the pages' remote-voices module, bundled for the page as the build does.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/remote-voices-app.mjs
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';

import { startSpeechServiceFakes } from '../tests/fixtures/speech-services.mjs';
import { loopbackDeployment } from '../tests/support/build-pages.mjs';
import { launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForPages } from '../tests/support/cdp.mjs';
import { reportingFigures } from './finish.mjs';

const LIBRARY = 'quillo://localhost/app.html';
const repoRoot = join(import.meta.dirname, '..');
const rounds = Number(process.env.RUNS ?? 3);
const callsPerRound = 12;
const limitMs = 240_000;
const targets = { ownMs: 15, mainThreadMs: 5 };

const sentence = 'A voice, an idea, and enough space to follow it through to the end. ';
const text = sentence.repeat(7).slice(0, 450);
const configs = {
  deepinfra: { provider: 'deepinfra', key: 'bench-key', voice: 'af_heart', model: 'hexgrad/Kokoro-82M' },
  elevenlabs: { provider: 'elevenlabs', key: 'bench-key', voice: 'benchVoice', model: 'eleven_flash_v2_5' },
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The section decoding worker as the test build serves it. */
const builtWorker = `quillo://localhost/assets/${readdirSync(join(repoRoot, 'build/test/dist/assets')).find((name) => name.startsWith('section-decoder.worker-'))}`;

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
          // The decoding worker is the one the application's build serves.
          builder.onLoad({ filter: /section-decoding\.js$/ }, (args) => ({
            contents: readFileSync(args.path, 'utf8').replace(/new URL\('\.\/section-decoder\.worker\.js', import\.meta\.url\)/, JSON.stringify(builtWorker)),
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
/** The engine's decoders alone on the ElevenLabs answer's MP3, a round each. */
const decoders = [];

function report() {
  console.log(`a remote section of ${text.length} characters in the app's web view, ${callsPerRound} calls a round, medians of each round:`);
  for (const [name, list] of Object.entries(figures)) {
    for (const [round, r] of list.entries()) {
      const own = r.whole - r.answer;
      const main = r.mainWhole - r.mainAnswer;
      console.log(
        `  ${name.padEnd(10)} round ${round + 1}: answer ${r.answer.toFixed(1)} ms, whole ${r.whole.toFixed(1)} ms: own ${own.toFixed(1)} ms` +
          ` (target ≤ ${targets.ownMs}: ${own <= targets.ownMs ? 'ok' : 'OVER'}), of it on the main thread ${main.toFixed(1)} ms` +
          ` (target ≤ ${targets.mainThreadMs}: ${main <= targets.mainThreadMs ? 'ok' : 'OVER'});` +
          ` main thread per whole call ${r.mainWhole.toFixed(1)} ms, per bare answer read on the page ${r.mainAnswer.toFixed(1)} ms; ${(r.samples / 24000).toFixed(1)} s of audio`,
      );
    }
  }
  for (const [round, d] of decoders.entries()) {
    const ms = (value) => `${value.toFixed(1)} ms`;
    console.log(
      `  the engine's decoders alone, ElevenLabs' MP3 (${d.seconds.toFixed(1)} s at ${d.rate} Hz), round ${round + 1}: WebCodecs, one decoder ${ms(d.webCodecs)};` +
        ` decodeAudioData at 24,000 Hz ${ms(d.audioData24k)}, at the MP3's rate ${ms(d.audioDataNative)},` +
        ` in 4 slices side by side ${ms(d.audioDataNative4)}, in 8 ${ms(d.audioDataNative8)}`,
    );
  }
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
}

const fakes = await startSpeechServiceFakes();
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
      decoders.push(await library.evaluate(`remoteBench.benchDecoders(${JSON.stringify({ config: configs.elevenlabs, text, runs: callsPerRound })})`));
    }
    library.close();
  }, report);
} finally {
  clearTimeout(bound);
  await app.stop();
  await fakes.close();
}
