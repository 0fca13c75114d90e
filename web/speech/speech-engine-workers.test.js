import { describe, expect, it } from 'vitest';
import { recycleSampleLimit } from './speech-engine.js';
import { engineWithFakeWorkers as setup, loadErrorText } from './testing/fake-worker.js';

const samples = (length, value = 0.5) => new Float32Array(length).fill(value);

describe('SpeechEngine recycling', () => {
  const audio = (worker, id, length, backend = 'webgpu') =>
    worker.reply({ id, type: 'audio', samples: samples(length), backend, setupMs: 0, generationMs: 1 });

  it('recycles an idle worker after more than the limit of GPU samples', async () => {
    const { engine, workers } = setup({ recycleWorkers: true });
    const first = engine.request({ type: 'generate', text: 'One.', voice: 'af_heart' });
    const second = engine.request({ type: 'generate', text: 'Two.', voice: 'af_heart' });
    audio(workers[0], 1, recycleSampleLimit + 1);
    await first;
    expect(workers[0].terminated).toBe(false);
    audio(workers[0], 2, 10, 'wasm');
    await second;
    expect(workers[0].terminated).toBe(true);

    const progress = [];
    const third = engine.request({ type: 'prepare', engine: 'webgpu' }, { onProgress: (reply) => progress.push(reply.type) });
    expect(workers).toHaveLength(2);
    workers[1].reply({ id: 3, type: 'fallback' });
    workers[1].reply({ id: 3, type: 'loading', file: 'onnx/model.onnx', progress: 10 });
    workers[1].reply({ id: 3, type: 'ready', backend: 'wasm', setupMs: 3 });
    await third;
    expect(progress).toEqual(['fallback']);
  });

  it.each([
    ['exactly the limit on the GPU', recycleSampleLimit, 'webgpu', true],
    ['more than the limit on the CPU', recycleSampleLimit * 2, 'wasm', true],
    ['more than the limit with recycling off', recycleSampleLimit + 1, 'webgpu', false],
  ])('keeps the worker after %s', async (_, length, backend, recycleWorkers) => {
    const { engine, workers } = setup({ recycleWorkers });
    const done = engine.request({ type: 'generate', text: 'One.', voice: 'af_heart' });
    audio(workers[0], 1, length, backend);
    await done;
    expect(workers[0].terminated).toBe(false);
  });
});

describe('SpeechEngine crash recovery', () => {
  it('resends every pending request on the CPU after the first crash, and gives up after the second', async () => {
    const { engine, workers } = setup();
    const progress = { 1: [], 2: [] };
    const first = engine.request({ type: 'prepare', engine: 'auto' }, { onProgress: (r) => progress[1].push(r) });
    const second = engine.request(
      { type: 'generate', engine: 'webgpu', text: 'Hi.', voice: 'af_heart' },
      { onProgress: (r) => progress[2].push(r) },
    );
    workers[0].crash();
    expect(workers[0].terminated).toBe(true);
    expect(progress).toEqual({ 1: [{ type: 'recovering' }], 2: [{ type: 'recovering' }] });
    expect(workers[1].sent).toEqual([
      { type: 'prepare', engine: 'wasm', id: 1 },
      { type: 'generate', engine: 'wasm', text: 'Hi.', voice: 'af_heart', id: 2 },
    ]);
    workers[1].reply({ id: 1, type: 'ready', backend: 'wasm', setupMs: 5 });
    workers[1].reply({ id: 2, type: 'audio', samples: samples(3), backend: 'wasm', setupMs: 0, generationMs: 4 });
    await expect(first).resolves.toMatchObject({ type: 'ready' });
    await expect(second).resolves.toMatchObject({ type: 'audio' });

    const third = engine.request({ type: 'prepare', engine: 'webgpu' });
    expect(workers[1].sent.at(-1)).toEqual({ type: 'prepare', engine: 'wasm', id: 3 });
    workers[1].crash();
    await expect(third).rejects.toThrow(loadErrorText);
    expect(workers).toHaveLength(2);

    const fourth = engine.request({ type: 'prepare' });
    expect(workers).toHaveLength(3);
    workers[2].finish();
    await expect(fourth).resolves.toMatchObject({ id: 4, type: 'ready' });
  });

  it('uses no recovery for a crash while nothing is pending', async () => {
    const { engine, workers } = setup();
    const first = engine.request({ type: 'prepare' });
    workers[0].finish();
    await first;
    workers[0].crash();
    expect(workers[0].terminated).toBe(true);

    const second = engine.request({ type: 'prepare', engine: 'webgpu' });
    expect(workers[1].sent[0].engine).toBe('webgpu');
    workers[1].crash();
    expect(workers[2].sent).toEqual([{ type: 'prepare', engine: 'wasm', id: 2 }]);
    workers[2].finish();
    await expect(second).resolves.toMatchObject({ type: 'ready' });
  });

  it('ignores events and replies of a worker that is no longer current', async () => {
    const { engine, workers } = setup();
    const first = engine.request({ type: 'prepare' });
    workers[0].crash();
    workers[0].crash();
    workers[0].reply({ id: 1, type: 'ready', backend: 'webgpu', setupMs: 0 });
    expect(workers).toHaveLength(2);
    workers[1].finish();
    await expect(first).resolves.toMatchObject({ backend: 'wasm' });
  });

  it('stops recovering when a caller stops the engine on "recovering"', async () => {
    const { engine, workers } = setup();
    const first = engine.request({ type: 'prepare' }, { onProgress: () => engine.stop() });
    workers[0].crash();
    await expect(first).rejects.toMatchObject({ name: 'AbortError' });
    expect(workers).toHaveLength(1);
  });
});
