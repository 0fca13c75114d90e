/**
 * The real speech worker in Chromium against the tiny voice model on the
 * loopback model hub: downloads, Cache Storage, the CPU fallback of a
 * browser without a GPU adapter, and the engine's answers to bad input.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { samplesPerToken } from '../fixtures/tiny-model/voice-graph.mjs';
import { sharedMemoryArg } from '../support/chromium.mjs';
import { buildSpeechPages, startSpeechSite } from './speech-harness-setup.mjs';

const repoPath = '/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/';
const voiceError = 'Could not run the voice on this device. Try again or connect a provider.';
const loadError =
  'The voice engine could not load. Close all Quillo tabs and app windows, then reopen and continue this sarv. Saved sections are kept.';

let speechSite;
let hub;
let browser;
let page;

beforeAll(async () => {
  await buildSpeechPages();
  speechSite = await startSpeechSite();
  hub = speechSite.hub;
  // As in the application's web views: shared memory without isolation.
  ({ browser, page } = await speechSite.openHarness({ args: [sharedMemoryArg] }));
});

afterAll(async () => {
  await browser?.close();
  await speechSite?.close();
});

/** Prepares and speaks once on a new worker of the page; gives every reply. */
const prepareAndSpeak = (makeWorkerName = 'makeSpeechWorker') =>
  page.evaluate(async (makeWorkerName) => {
    const { ask } = window.speechHarness;
    const worker = window.speechHarness[makeWorkerName]();
    const prepare = await ask(worker, { id: 1, type: 'prepare', engine: 'auto' });
    const generate = await ask(worker, {
      id: 2, type: 'generate', engine: 'auto', text: 'Hello from the tiny voice.', voice: 'af_heart',
    });
    worker.terminate();
    return { prepare, generate };
  }, makeWorkerName);

const types = (replies) => replies.map((reply) => reply.type);
const loadingFiles = (replies) => new Set(replies.filter((r) => r.type === 'loading').map((r) => r.file));

describe('speech worker in Chromium', () => {
  it('downloads the q8 model after the fallback, then speaks 24 kHz samples', async () => {
    const { prepare, generate } = await prepareAndSpeak();

    // --disable-gpu leaves WebGPU without an adapter.
    expect(types(prepare)[0]).toBe('fallback');
    expect(types(prepare).slice(1, -1).every((type) => type === 'loading')).toBe(true);
    expect(loadingFiles(prepare)).toEqual(
      new Set(['config.json', 'tokenizer.json', 'tokenizer_config.json', 'onnx/model_quantized.onnx']),
    );
    expect(prepare.at(-1)).toMatchObject({ id: 1, type: 'ready', backend: 'wasm' });

    expect(types(generate)).toEqual(['generating', 'audio']);
    const audio = generate.at(-1);
    expect(audio).toMatchObject({ id: 2, backend: 'wasm', setupMs: expect.any(Number), generationMs: expect.any(Number) });
    expect(audio.samples.type).toBe('Float32Array');
    // 50 ms of 24 kHz audio per phoneme token, two of them padding.
    expect(audio.samples.length % samplesPerToken).toBe(0);
    expect(audio.samples.length / samplesPerToken).toBeGreaterThan(10);
    expect(audio.samples.peak).toBeGreaterThan(0.1);
    expect(audio.samples.peak).toBeLessThan(0.31);

    expect([...hub.requests].sort()).toEqual(
      ['config.json', 'onnx/model_quantized.onnx', 'tokenizer.json', 'tokenizer_config.json', 'voices/af_heart.bin'].map(
        (file) => repoPath + file,
      ),
    );
  });

  it('a second worker reads every file from Cache Storage', async () => {
    const before = hub.requests.length;
    const { prepare, generate } = await prepareAndSpeak();
    expect(types(prepare)).toContain('loading');
    expect(prepare.at(-1)).toMatchObject({ type: 'ready', backend: 'wasm' });
    expect(generate.at(-1).samples.length).toBeGreaterThan(0);
    expect(hub.requests.length).toBe(before);
    expect(await page.evaluate(() => caches.keys())).toEqual(
      expect.arrayContaining(['transformers-cache', 'kokoro-voices']),
    );
  });

  it('compiles the runtime once, from its stream, and phonemizes the first text in full', async () => {
    const { first, again, calls } = await page.evaluate(async () => {
      const { ask, makeRecordingWorker, wasmCalls } = window.speechHarness;
      const worker = makeRecordingWorker();
      // A text as the first request: the phonemizer is still loading when the model is ready.
      const request = { type: 'generate', engine: 'wasm', text: 'Hello from the tiny voice.', voice: 'af_heart' };
      const first = (await ask(worker, { ...request, id: 1 })).at(-1);
      const again = (await ask(worker, { ...request, id: 2 })).at(-1);
      const calls = await wasmCalls(worker);
      worker.terminate();
      return { first, again, calls };
    });
    // The worker's own compile; the runtime instantiates that module instead of compiling its bytes.
    expect(calls).toEqual(['compileStreaming bytes', 'instantiate module']);
    expect(first.samples.length / samplesPerToken).toBeGreaterThan(10);
    expect(first.samples).toEqual(again.samples);
  });

  it('starts reading the runtime before it fetches the inference libraries', async () => {
    const { runtimeAt, librariesAt } = await page.evaluate(async () => {
      const { ask, makeRuntimeReadsWorker } = window.speechHarness;
      const worker = makeRuntimeReadsWorker();
      await ask(worker, { id: 1, type: 'prepare', engine: 'wasm' });
      const { script, requests } = await new Promise((resolve) => {
        worker.addEventListener('message', ({ data }) => data.type === 'runtime-reads' && resolve(data));
        worker.postMessage({ id: 2, type: 'runtime-reads' });
      });
      worker.terminate();
      // The worker's own script was there from its start; any script it fetched came later.
      const scripts = [{ name: script, startTime: 0 }, ...requests.filter(({ name }) => /\.m?js$/.test(name))];
      const carriesLibraries = async ({ name }) => (await (await fetch(name)).text()).includes('InferenceSession');
      const withLibraries = [];
      for (const entry of scripts) if (await carriesLibraries(entry)) withLibraries.push(entry.startTime);
      return {
        runtimeAt: requests.find(({ name }) => name.endsWith('.wasm'))?.startTime,
        librariesAt: Math.min(...withLibraries),
      };
    });
    expect(runtimeAt).toEqual(expect.any(Number));
    expect(librariesAt).toBeLessThan(Infinity);
    expect(runtimeAt).toBeLessThanOrEqual(librariesAt);
  });

  it('loads the CPU-only runtime where there is no WebGPU, and speaks the same samples', async () => {
    const runs = await page.evaluate(async () => {
      const { makeGpuLessWorker, makeRuntimeReadsWorker } = window.speechHarness;
      const answer = (worker, request, type) =>
        new Promise((resolve) => {
          const onMessage = ({ data }) => {
            if (data.id !== request.id || !['audio', 'error', type].includes(data.type)) return;
            worker.removeEventListener('message', onMessage);
            resolve(data);
          };
          worker.addEventListener('message', onMessage);
          worker.postMessage(request);
        });
      const speak = async (makeWorker) => {
        const worker = makeWorker();
        const text = 'Hello from the tiny voice, read twice.';
        const audio = await answer(worker, { id: 1, type: 'generate', engine: 'wasm', text, voice: 'af_heart' });
        const { reads } = await answer(worker, { id: 2, type: 'runtime-reads' }, 'runtime-reads');
        worker.terminate();
        return { samples: Array.from(audio.samples ?? []), reads };
      };
      return { gpu: 'gpu' in navigator, withGpu: await speak(makeRuntimeReadsWorker), gpuLess: await speak(makeGpuLessWorker) };
    });
    // The browser offers WebGPU, so the plain worker's samples come from the build with the GPU engines.
    expect(runs.gpu).toBe(true);
    expect(runs.withGpu.reads).toEqual([{ file: '/runtime/ort-wasm-simd-threaded.jsep.wasm', size: expect.any(Number) }]);
    expect(runs.gpuLess.reads).toEqual([{ file: '/runtime/ort-wasm-simd-threaded.wasm', size: expect.any(Number) }]);
    expect(runs.gpuLess.reads[0].size).toBeLessThan(runs.withGpu.reads[0].size * 0.6);

    const { samples } = runs.withGpu;
    expect(samples.length / samplesPerToken).toBeGreaterThan(10);
    expect(runs.gpuLess.samples).toHaveLength(samples.length);
    const largestDifference = Math.max(...samples.map((sample, at) => Math.abs(sample - runs.gpuLess.samples[at])));
    expect(largestDifference).toBeLessThan(1e-5);
  });

  it('speaks on the polyfills where stream iteration, withResolvers and transfer are missing', async () => {
    const { prepare, generate } = await prepareAndSpeak('makeChromium102Worker');
    expect(prepare.at(-1)).toMatchObject({ type: 'ready', backend: 'wasm' });
    expect(generate.at(-1)).toMatchObject({ type: 'audio', samples: { type: 'Float32Array' } });
    expect(generate.at(-1).samples.length).toBeGreaterThan(10 * samplesPerToken);
  });
});

describe('SpeechEngine in Chromium with bad input', () => {
  it('answers empty text, an unknown voice and a 250,000-character text', async () => {
    const outcomes = await page.evaluate(async () => {
      const { SpeechEngine, makeSpeechWorker, summarize } = window.speechHarness;
      const engine = SpeechEngine(makeSpeechWorker, { recycleWorkers: false });
      const outcome = (request) =>
        engine.request({ type: 'generate', voice: 'af_heart', ...request }).then(summarize, (error) => error.message);
      const result = {
        empty: await outcome({ text: '' }),
        unknownVoice: await outcome({ text: 'Hi.', voice: 'zz_nobody' }),
        huge: await outcome({ text: 'Hello world. '.repeat(20000).slice(0, 250000) }),
      };
      engine.stop();
      return result;
    });
    expect(outcomes.empty).toMatchObject({ type: 'audio', samples: { length: 2 * 1200 } });
    expect(outcomes.unknownVoice).toBe(voiceError);
    // The pipeline keeps the first 510 phoneme tokens of a long text.
    expect(outcomes.huge).toMatchObject({ type: 'audio', samples: { length: 512 * 1200 } });
  });

  it('recovers from one crashed worker and gives up after a second crash', async () => {
    const outcomes = await page.evaluate(async () => {
      const { SpeechEngine, makeSpeechWorker, makeCrashingWorker, summarize } = window.speechHarness;
      const run = async (workers) => {
        const progress = [];
        const engine = SpeechEngine(() => workers.shift()(), { recycleWorkers: false });
        const reply = await engine
          .request({ type: 'generate', engine: 'webgpu', text: 'Once more.', voice: 'af_heart' }, {
            onProgress: (item) => progress.push(item.type),
          })
          .then(summarize, (error) => error.message);
        engine.stop();
        return { progress, reply };
      };
      return {
        recovered: await run([makeCrashingWorker, makeSpeechWorker]),
        failed: await run([makeCrashingWorker, makeCrashingWorker, makeSpeechWorker]),
      };
    });
    expect(outcomes.recovered.progress[0]).toBe('recovering');
    expect(outcomes.recovered.reply).toMatchObject({ type: 'audio', backend: 'wasm' });
    expect(outcomes.failed).toEqual({ progress: ['recovering'], reply: loadError });
  });

  it('stop rejects a request in flight and the engine serves the next one', async () => {
    const outcomes = await page.evaluate(async () => {
      const { SpeechEngine, makeSpeechWorker } = window.speechHarness;
      const engine = SpeechEngine(makeSpeechWorker, { recycleWorkers: false });
      const controller = new AbortController();
      const first = engine
        .request({ type: 'generate', text: 'Stop me.', voice: 'af_heart' }, {
          signal: controller.signal,
          onProgress: (item) => item.type === 'loading' && controller.abort(),
        })
        .then(() => 'resolved', (error) => `${error.name}: ${error.message}`);
      const stopped = await first;
      const next = await engine.request({ type: 'prepare', engine: 'wasm' });
      engine.stop();
      return { stopped, next: next.type };
    });
    expect(outcomes).toEqual({ stopped: 'AbortError: Stopped', next: 'ready' });
  });
});
