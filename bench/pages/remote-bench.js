/**
 * The remote voices benchmark's in-page half: times `fetchProviderSection` against the loopback
 * fakes, and whole runs of sections through the scheduler, in milliseconds. The page sets the
 * service hosts as globals before importing this module.
 */
import { runGeneration } from '/web/pipeline/sections/generation-scheduler.js';
import { putSarv, saveSection } from '/web/pipeline/library/library.js';
import { buildProviderRequest, fetchProviderSection } from '/web/pipeline/remote-voices/remote-voices.js';
import { encodeWav } from '/web/pipeline/sections/section-audio.js';
import { planSections } from '/web/pipeline/sections/section-planning.js';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** The service's answer alone: the request sent and the body read as the section call reads it. */
async function answerAlone(config, text) {
  const request = buildProviderRequest(config.provider, config.key, config.voice, config.model, text);
  const response = await fetch(request.url, { method: 'POST', headers: request.headers, body: JSON.stringify(request.body), credentials: 'omit' });
  return config.provider === 'elevenlabs' ? response.json() : response.arrayBuffer();
}

/** A context as a run makes it: one that only decodes, at the sections' rate. */
const runContext = () => new OfflineAudioContext({ numberOfChannels: 1, length: 1, sampleRate: 24000 });
/** Ends a run's context, and with it the run's section worker, as the end of a run does. */
const endContext = (context) => context.startRendering();

/**
 * Median times of the bare answer and of the whole section call, taken in alternation so that
 * both see the same conditions, and of decoding and copying alone.
 * @param {{config: object, text: string, runs: number}} options
 */
export async function benchSection({ config, text, runs }) {
  const context = runContext();
  const signal = new AbortController().signal;
  const answer = [];
  const whole = [];
  const decode = [];
  let samples = 0;
  for (let run = 0; run < runs + 3; run++) {
    let start = performance.now();
    const body = await answerAlone(config, text);
    const answerMs = performance.now() - start;

    start = performance.now();
    const result = await fetchProviderSection(config, text, signal, context);
    const wholeMs = performance.now() - start;
    samples = (result.samples ?? result).length;

    start = performance.now();
    const bytes = config.provider === 'elevenlabs' ? mp3Of(body).buffer : body;
    const audio = await context.decodeAudioData(bytes);
    audio.getChannelData(0).slice();
    const decodeMs = performance.now() - start;

    if (run >= 3) [answer, whole, decode].forEach((list, i) => list.push([answerMs, wholeMs, decodeMs][i]));
  }
  await endContext(context);
  return { answer: median(answer), whole: median(whole), decode: median(decode), samples, runs };
}

/**
 * Makes `runs` calls one after another, whole section calls or bare answers, with one 24,000 Hz
 * context, so that a profile around them shows their main-thread work; gives the number of calls.
 * @param {{config: object, text: string, runs: number, answerOnly: boolean}} options
 */
export async function repeatCalls({ config, text, runs, answerOnly }) {
  const context = runContext();
  const signal = new AbortController().signal;
  for (let run = 0; run < runs; run++) {
    if (answerOnly) await answerAlone(config, text);
    else await fetchProviderSection(config, text, signal, context);
  }
  await endContext(context);
  return runs;
}

/**
 * One run over a new sarv of `sections` sections through the scheduler, every section stored,
 * at the given concurrency.
 */
export async function benchRun({ config, text, concurrency }) {
  const parts = planSections(text);
  const record = {
    id: crypto.randomUUID(),
    title: 'Bench',
    text,
    source: '',
    provider: config.provider,
    voice: config.voice,
    voiceName: 'Heart',
    model: 'hexgrad/Kokoro-82M',
    parts,
    completed: 0,
    duration: 0,
    position: 0,
    status: 'generating',
    created: Date.now(),
  };
  await putSarv(record);
  const context = runContext();
  const signal = new AbortController().signal;
  const start = performance.now();
  await runGeneration({
    total: parts.length,
    saved: new Set(),
    concurrency,
    signal,
    generate: (index) => fetchProviderSection(config, parts[index], signal, context),
    checkpoint: async (index, samples) => {
      Object.assign(record, await saveSection(record, index, encodeWav(samples)));
    },
  });
  const ms = performance.now() - start;
  await endContext(context);
  return { ms, sections: parts.length, savedCount: record.savedCount };
}

/** Median milliseconds of `runs` calls of `step`, after two that are not counted. */
async function timedSteps(step, runs) {
  const times = [];
  for (let run = 0; run < runs + 2; run++) {
    const start = performance.now();
    await step();
    if (run >= 2) times.push(performance.now() - start);
  }
  return median(times);
}

/** The bytes of an ElevenLabs answer's MP3. */
function mp3Of(answer) {
  const binary = atob(answer.audio_base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/**
 * What the engine's own decoder alone takes for one ElevenLabs answer's MP3 at 24,000 Hz, nothing
 * else timed: the floor under the section call's own cost.
 * @param {{config: object, text: string, runs: number}} options
 */
export async function benchDecoder({ config, text, runs }) {
  const bytes = mp3Of(await answerAlone(config, text));
  const context = runContext();
  let seconds = 0;
  const ms = await timedSteps(async () => {
    seconds = (await context.decodeAudioData(bytes.slice().buffer)).duration;
  }, runs);
  await endContext(context);
  return { seconds, ms };
}
