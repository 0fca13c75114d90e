import { describe, expect, it } from 'vitest';
import { VoiceRunner } from './voice-runner.js';
import { normalizeEngine, wantedEngine } from './engine-choice.js';
import { fakeVoicePipeline, modelFiles } from './testing/fake-voice-pipeline.js';

function makeRunner(options) {
  const pipeline = fakeVoicePipeline(options);
  const handle = VoiceRunner({ load: pipeline.load, hasGpu: pipeline.hasGpu, now: pipeline.now });
  /** Runs one request; gives the progress replies and the final reply or the failure. */
  const run = async (request) => {
    const progress = [];
    try {
      const final = await handle(request, (reply) => progress.push(reply));
      return { progress, final };
    } catch (error) {
      return { progress, error };
    }
  };
  return { pipeline, run };
}

const types = (replies) => replies.map((reply) => reply.type);
const loadingFiles = (replies) => [...new Set(replies.filter((r) => r.type === 'loading').map((r) => r.file))];

describe('normalizeEngine and wantedEngine', () => {
  it.each([
    ['auto', undefined, 'auto', 'webgpu'],
    ['webgpu', true, 'webgpu', 'webgpu'],
    ['wasm', false, 'wasm', 'wasm'],
    ['auto', true, 'auto', 'wasm'],
    ['cuda', undefined, 'auto', 'webgpu'],
    [undefined, undefined, 'auto', 'webgpu'],
    [undefined, true, 'auto', 'wasm'],
    ['auto', 'true', 'auto', 'webgpu'],
    ['WASM', true, 'auto', 'wasm'],
  ])('engine %j with saveData %j is %s and wants %s', (engine, saveData, normal, wanted) => {
    expect(normalizeEngine(engine)).toBe(normal);
    expect(wantedEngine(engine, saveData)).toBe(wanted);
  });
});

describe('VoiceRunner loading', () => {
  it('loads the fp32 model on the GPU for "auto" when an adapter is given', async () => {
    const { run, pipeline } = makeRunner({ gpu: true });
    const { progress, final } = await run({ type: 'prepare', engine: 'auto' });
    expect(types(progress)).toEqual(['loading', 'loading', 'loading']);
    expect(progress[0]).toEqual({ type: 'loading', file: modelFiles.fp32, progress: 12.5 });
    expect(pipeline.loads).toEqual([{ device: 'webgpu', dtype: 'fp32' }]);
    expect(final).toEqual({ type: 'ready', backend: 'webgpu', setupMs: 250 });
  });

  it('reports the fallback before loading the q8 model when there is no adapter', async () => {
    const { run, pipeline } = makeRunner({ gpu: false });
    const { progress, final } = await run({ type: 'prepare' });
    expect(types(progress)[0]).toBe('fallback');
    expect(loadingFiles(progress)).toEqual([modelFiles.q8, 'tokenizer.json']);
    expect(pipeline.loads).toEqual([{ device: 'wasm', dtype: 'q8' }]);
    expect(final).toMatchObject({ type: 'ready', backend: 'wasm' });
  });

  it('keeps the model for a second request that wants the same engine', async () => {
    const { run, pipeline } = makeRunner();
    await run({ type: 'prepare', engine: 'webgpu' });
    const { progress, final } = await run({ type: 'prepare', engine: 'auto', saveData: 'true' });
    expect(progress).toEqual([]);
    expect(final).toEqual({ type: 'ready', backend: 'webgpu', setupMs: 0 });
    expect(pipeline.loads).toHaveLength(1);
    expect(pipeline.gpuQuestions).toBe(1);
  });

  it('reloads when the wanted engine changes, disposing the old model', async () => {
    const { run, pipeline } = makeRunner();
    await run({ type: 'prepare', engine: 'auto' });
    const { progress, final } = await run({ type: 'generate', engine: 'wasm', text: 'Hi.', voice: 'af_heart' });
    expect(types(progress)).toEqual(['loading', 'loading', 'loading', 'generating']);
    expect(loadingFiles(progress)).toContain(modelFiles.q8);
    expect(pipeline.disposed).toEqual(['webgpu']);
    expect(final).toMatchObject({ type: 'audio', backend: 'wasm' });
  });

  it('falls back to the CPU when the GPU load fails, and fails when the CPU load fails', async () => {
    const gpuFails = makeRunner({ failLoadOn: ['webgpu'] });
    const first = await gpuFails.run({ type: 'prepare' });
    expect(types(first.progress)).toEqual(['loading', 'loading', 'loading', 'fallback', 'loading', 'loading', 'loading']);
    expect(gpuFails.pipeline.loads).toEqual([
      { device: 'webgpu', dtype: 'fp32' },
      { device: 'wasm', dtype: 'q8' },
    ]);
    expect(first.final).toMatchObject({ type: 'ready', backend: 'wasm' });

    const bothFail = makeRunner({ failLoadOn: ['webgpu', 'wasm'] });
    expect((await bothFail.run({ type: 'prepare' })).error).toBeInstanceOf(Error);
    // No model is kept after a failed load: the next request loads again.
    await bothFail.run({ type: 'prepare' });
    expect(bothFail.pipeline.loads).toHaveLength(4);
  });
});

describe('VoiceRunner synthesis', () => {
  it('speaks on the loaded model and gives a copy of its samples with the times', async () => {
    const { run, pipeline } = makeRunner();
    const { progress, final } = await run({ type: 'generate', engine: 'webgpu', text: 'Hello.', voice: 'af_heart' });
    expect(progress.at(-1)).toEqual({ type: 'generating', backend: 'webgpu' });
    expect(final).toMatchObject({ type: 'audio', backend: 'webgpu', setupMs: 250, generationMs: 40 });
    expect(Object.keys(final)).toEqual(['type', 'samples', 'backend', 'setupMs', 'generationMs']);
    expect(final.samples).toBeInstanceOf(Float32Array);
    expect(final.samples).toHaveLength(2400);
    expect(pipeline.loads).toHaveLength(1);
  });

  it('serves any type other than "prepare" as "generate"', async () => {
    const { run } = makeRunner();
    const { progress, final } = await run({ type: 'speak', text: 'Hi.', voice: 'af_heart' });
    expect(types(progress).at(-1)).toBe('generating');
    expect(final.type).toBe('audio');
  });

  it('retries a failed GPU synthesis on the CPU and keeps that model standing for "webgpu"', async () => {
    const { run, pipeline } = makeRunner({ failSpeechOn: ['webgpu'] });
    const first = await run({ type: 'generate', text: 'One.', voice: 'af_heart' });
    expect(types(first.progress)).toEqual([
      'loading', 'loading', 'loading', 'generating', 'fallback', 'loading', 'loading', 'loading',
    ]);
    expect(first.progress[3]).toEqual({ type: 'generating', backend: 'webgpu' });
    expect(first.final).toMatchObject({ type: 'audio', backend: 'wasm', generationMs: 40 + 250 + 40 });

    const second = await run({ type: 'generate', engine: 'webgpu', text: 'Two.', voice: 'af_heart' });
    expect(second.progress).toEqual([{ type: 'generating', backend: 'wasm' }]);
    expect(second.final.backend).toBe('wasm');
    expect(pipeline.gpuQuestions).toBe(1);

    // Only a "wasm" request reloads; the GPU is tried again by the next "webgpu" one.
    const third = await run({ type: 'prepare', engine: 'wasm' });
    expect(types(third.progress)).toEqual(['loading', 'loading', 'loading']);
    await run({ type: 'prepare', engine: 'webgpu' });
    expect(pipeline.gpuQuestions).toBe(2);
    expect(pipeline.loads.map((load) => load.device)).toEqual(['webgpu', 'wasm', 'wasm', 'webgpu']);
  });

  it('treats an unknown voice on the GPU as a GPU failure and on the CPU as an error', async () => {
    const onGpu = makeRunner();
    const gpuRun = await onGpu.run({ type: 'generate', text: 'Hi.', voice: 'xx_unknown' });
    expect(types(gpuRun.progress)).toEqual([
      'loading', 'loading', 'loading', 'generating', 'fallback', 'loading', 'loading', 'loading',
    ]);
    expect(gpuRun.error).toBeInstanceOf(Error);
    const after = await onGpu.run({ type: 'prepare', engine: 'webgpu' });
    expect(after.progress).toEqual([]);
    expect(after.final.backend).toBe('wasm');

    const onCpu = makeRunner();
    await onCpu.run({ type: 'prepare', engine: 'wasm' });
    const cpuRun = await onCpu.run({ type: 'generate', engine: 'wasm', text: 'Hi.', voice: 'xx_unknown' });
    expect(cpuRun.progress).toEqual([{ type: 'generating', backend: 'wasm' }]);
    expect(cpuRun.error).toBeInstanceOf(Error);
    const next = await onCpu.run({ type: 'generate', engine: 'wasm', text: 'Hi.', voice: 'af_heart' });
    expect(types(next.progress)).toEqual(['generating']);
    expect(onCpu.pipeline.loads).toHaveLength(1);
  });

  it('fails a request without text', async () => {
    const { run } = makeRunner();
    expect((await run({ type: 'generate', engine: 'wasm', voice: 'af_heart' })).error).toBeInstanceOf(Error);
  });
});
