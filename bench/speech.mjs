/**
 * Speech worker benchmark in Chromium with the tiny voice model on the
 * loopback hub, run the way the application's web views run pages (shared
 * memory on, no cross-origin isolation, no GPU):
 *   - worker start to "ready": cold (empty caches), cached (new worker in the
 *     same page) and cached after a browser restart on the same profile;
 *   - per-request overhead of "generate": the page's round trip minus the
 *     model's own run, timed alone on the same runtime in the same browser;
 *   - the WebAssembly threads in use.
 * Run: `node bench/speech.mjs` (builds the test pages first).
 */
import { sharedMemoryArg } from '../tests/support/chromium.mjs';
import { buildSpeechPages, startSpeechSite } from '../tests/browser/speech-harness-setup.mjs';
import { samplesPerToken } from '../tests/fixtures/tiny-model/voice-graph.mjs';

const targets = { cachedReadyMs: 1500, overheadMs: 20 };
const cachedRuns = 5;
const generateRuns = 30;
const benchTexts = [
  'Hello.',
  'The quick brown fox jumps over the lazy dog, and then it rests a while.',
  'A longer piece of the kind the engine sends when it cuts a text: several words, a comma or two, and a full stop at the end of it, as the recording goes.',
];
const runtimeLoader = 'ort-wasm-simd-threaded.jsep.mjs';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

/** Starts a worker, prepares the voice and gives the time to "ready"; the worker stays in window.benchWorker. */
const timeToReady = (page) =>
  page.evaluate(async () => {
    const { makeSpeechWorker, ask } = window.speechHarness;
    window.benchWorker?.terminate();
    const start = performance.now();
    window.benchWorker = makeSpeechWorker();
    const replies = await ask(window.benchWorker, { id: 1, type: 'prepare', engine: 'auto' });
    return { ms: replies.at(-1).at - start, final: replies.at(-1).type };
  });

/** Round trips of "generate" on the page's ready worker. */
const timeGenerates = (page, text, runs) =>
  page.evaluate(
    async ({ text, runs }) => {
      const { ask } = window.speechHarness;
      const rounds = [];
      for (let run = 0; run < runs + 3; run += 1) {
        const start = performance.now();
        const replies = await ask(window.benchWorker, { id: 100 + run, type: 'generate', engine: 'auto', text, voice: 'af_heart' });
        const audio = replies.at(-1);
        if (audio.type !== 'audio') throw new Error(`generate answered ${audio.type}`);
        if (run >= 3) rounds.push({ roundTrip: audio.at - start, generationMs: audio.generationMs, samples: audio.samples.length });
      }
      return rounds;
    },
    { text, runs },
  );

/** The worker's own thread plus the runtime's thread workers that are alive now. */
async function runtimeThreads(page) {
  const session = await page.context().newCDPSession(page);
  const { targetInfos } = await session.send('Target.getTargets');
  await session.detach();
  return 1 + targetInfos.filter((target) => target.type === 'worker' && target.url.endsWith(runtimeLoader)).length;
}

/** Times "generate" on the ready worker and the model alone for the same token count. */
async function measureOverhead(page, modelPage, text) {
  const rounds = await timeGenerates(page, text, generateRuns);
  const tokens = rounds[0].samples / samplesPerToken;
  const modelRuns = await modelPage.evaluate(({ tokens, runs }) => window.modelRun.timeRuns(tokens, runs), {
    tokens,
    runs: generateRuns + 3,
  });
  const roundTrip = median(rounds.map((round) => round.roundTrip));
  const generation = median(rounds.map((round) => round.generationMs));
  const modelRun = median(modelRuns.slice(3));
  return { text, tokens, roundTrip, generation, modelRun, overhead: roundTrip - modelRun };
}

async function main() {
  await buildSpeechPages();
  const speechSite = await startSpeechSite();
  const launch = { args: [sharedMemoryArg] };
  try {
    let { browser, page } = await speechSite.openHarness(launch);
    const cold = await timeToReady(page);
    const threads = await runtimeThreads(page);
    const cached = [];
    for (let run = 0; run < cachedRuns; run += 1) cached.push((await timeToReady(page)).ms);
    const modelPage = await browser.context.newPage();
    await modelPage.goto(`${speechSite.site.url}/model-run.html`);
    const overheads = [];
    for (const text of benchTexts) overheads.push(await measureOverhead(page, modelPage, text));

    await browser.close({ keepProfile: true });
    ({ browser, page } = await speechSite.openHarness({ ...launch, userDataDir: browser.userDataDir }));
    const afterRestart = await timeToReady(page);
    const hubRequests = speechSite.hub.requests.length;
    await browser.close();

    const cachedWorst = Math.max(...cached, afterRestart.ms);
    const verdict = (ok) => (ok ? 'within target' : 'OVER TARGET');
    console.log('speech worker benchmark (tiny voice model, Chromium, shared memory without isolation, no GPU)');
    console.log(`worker start → "ready", cold (downloads):       ${ms(cold.ms)}`);
    console.log(`worker start → "ready", cached, same page:      median ${ms(median(cached))}, worst ${ms(Math.max(...cached))} (${cachedRuns} workers)`);
    console.log(`worker start → "ready", cached, after restart:  ${ms(afterRestart.ms)} (hub requests in all: ${hubRequests})`);
    console.log(`  target ≤ ${targets.cachedReadyMs} ms: ${verdict(cachedWorst <= targets.cachedReadyMs)}`);
    console.log(`"generate", medians of ${generateRuns} requests:`);
    console.log('  chars  tokens  round trip  model run  text work  worker+messages  overhead beyond model');
    for (const o of overheads) {
      const cells = [
        String(o.text.length).padStart(5),
        String(o.tokens).padStart(6),
        ms(o.roundTrip).padStart(10),
        ms(o.modelRun).padStart(9),
        ms(o.generation - o.modelRun).padStart(9),
        ms(o.roundTrip - o.generation).padStart(15),
        ms(o.overhead).padStart(21),
      ];
      console.log(`  ${cells.join('  ')}`);
    }
    console.log('  text work = the pipeline inside generationMs beyond the model (phonemes, tokens, style);');
    console.log('  worker+messages = round trip beyond generationMs (model check, sample copy, messages)');
    const worst = Math.max(...overheads.map((o) => o.overhead));
    console.log(`  target ≤ ${targets.overheadMs} ms: ${verdict(worst <= targets.overheadMs)} (worst ${ms(worst)})`);
    console.log(`WebAssembly threads in use: ${threads} (the worker's own thread and ${threads - 1} runtime threads)`);
  } finally {
    await speechSite.close();
  }
}

await main();
