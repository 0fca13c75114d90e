/**
 * The remote voices benchmark's in-page half: times `fetchProviderSection` against the loopback
 * fakes, and whole runs of sections through the scheduler, in milliseconds. The page sets the
 * service hosts as globals before importing this module.
 */
import { base64Bytes } from '/web/pipeline/base64-bytes.js';
import { runGeneration } from '/web/pipeline/generation-scheduler.js';
import { putSarv, saveSection } from '/web/pipeline/library.js';
import { mp3Frames } from '/web/pipeline/mp3-frames.js';
import { framesPerChunk } from '/web/pipeline/mp3-slice.js';
import { buildProviderRequest, fetchProviderSection } from '/web/pipeline/remote-voices.js';
import { encodeWav } from '/web/pipeline/section-audio.js';
import { planSections } from '/web/pipeline/section-planning.js';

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

/**
 * Median times of the bare answer and of the whole section call, taken in alternation so that
 * both see the same conditions, and of decoding and copying alone.
 * @param {{config: object, text: string, runs: number}} options
 */
export async function benchSection({ config, text, runs }) {
  const context = new AudioContext({ sampleRate: 24000 });
  await context.resume();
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
    let bytes = body;
    if (config.provider === 'elevenlabs') {
      const binary = atob(body.audio_base64);
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      bytes = bytes.buffer;
    }
    const audio = await context.decodeAudioData(bytes);
    audio.getChannelData(0).slice();
    const decodeMs = performance.now() - start;

    if (run >= 3) [answer, whole, decode].forEach((list, i) => list.push([answerMs, wholeMs, decodeMs][i]));
  }
  await context.close();
  return { answer: median(answer), whole: median(whole), decode: median(decode), samples, runs };
}

/**
 * Makes `runs` calls one after another, whole section calls or bare answers, with one 24,000 Hz
 * context, so that a profile around them shows their main-thread work; gives the number of calls.
 * @param {{config: object, text: string, runs: number, answerOnly: boolean}} options
 */
export async function repeatCalls({ config, text, runs, answerOnly }) {
  const context = new AudioContext({ sampleRate: 24000 });
  await context.resume();
  const signal = new AbortController().signal;
  for (let run = 0; run < runs; run++) {
    if (answerOnly) await answerAlone(config, text);
    else await fetchProviderSection(config, text, signal, context);
  }
  await context.close();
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
  const context = new AudioContext({ sampleRate: 24000 });
  await context.resume();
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
  await context.close();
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

/**
 * The frames of one MP3 decoded by one WebCodecs decoder, the samples only copied out. A decoder
 * that refuses the chunks or leaves samples out fails the benchmark rather than time less work.
 */
async function webCodecsDecode(stream, bytes) {
  let decoded = 0;
  let failure = null;
  const decoder = new AudioDecoder({
    output: (data) => {
      data.copyTo(new Float32Array(data.numberOfFrames), { planeIndex: 0, format: 'f32-planar' });
      decoded += data.numberOfFrames;
      data.close();
    },
    error: (error) => (failure = error),
  });
  decoder.configure({ codec: 'mp3', sampleRate: stream.rate, numberOfChannels: stream.channels });
  for (let i = 0; i < stream.frames.length; i += framesPerChunk) {
    const frames = stream.frames.slice(i, i + framesPerChunk);
    const data = bytes.subarray(frames[0].offset, frames.at(-1).offset + frames.at(-1).length);
    decoder.decode(new EncodedAudioChunk({ type: 'key', timestamp: i, data }));
  }
  await decoder.flush();
  decoder.close();
  const expected = stream.frames.length * stream.samplesPerFrame;
  if (failure || decoded !== expected) throw new Error(`WebCodecs decoded ${decoded} of ${expected} samples${failure ? `: ${failure.message}` : ''}`);
}

/** The MP3 cut into `count` runs of frames, each with the three frames before it for the bit reservoir. */
function slicesOf(stream, bytes, count) {
  const per = Math.ceil(stream.frames.length / count);
  return Array.from({ length: count }, (_, i) => {
    const first = stream.frames[Math.max(0, i * per - 3)];
    const last = stream.frames[Math.min(stream.frames.length, (i + 1) * per) - 1];
    return bytes.slice(first.offset, last.offset + last.length);
  });
}

/**
 * What this engine's own decoders take for one ElevenLabs answer's MP3, nothing else timed: the
 * floor under the section call's own cost.
 * @param {{config: object, text: string, runs: number}} options
 */
export async function benchDecoders({ config, text, runs }) {
  const body = await answerAlone(config, text);
  const bytes = base64Bytes(body.audio_base64);
  const stream = mp3Frames(bytes);
  const at = (rate) => new OfflineAudioContext(1, 1, rate);
  const native = at(stream.rate);
  const decodeAll = (context, pieces) => Promise.all(pieces.map((piece) => context.decodeAudioData(piece.slice().buffer)));
  return {
    seconds: (stream.frames.length * stream.samplesPerFrame) / stream.rate,
    rate: stream.rate,
    webCodecs: await timedSteps(() => webCodecsDecode(stream, bytes), runs),
    audioData24k: await timedSteps(() => decodeAll(at(24000), [bytes]), runs),
    audioDataNative: await timedSteps(() => decodeAll(native, [bytes]), runs),
    audioDataNative4: await timedSteps(() => decodeAll(native, slicesOf(stream, bytes, 4)), runs),
    audioDataNative8: await timedSteps(() => decodeAll(native, slicesOf(stream, bytes, 8)), runs),
  };
}
