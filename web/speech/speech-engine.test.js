import { describe, expect, it } from 'vitest';
import { SpeechEngine, engineLoadError, isWebKit } from './speech-engine.js';
import { engineWithFakeWorkers as setup, loadErrorText } from './testing/fake-worker.js';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const samples = (length, value = 0.5) => new Float32Array(length).fill(value);

describe('SpeechEngine requests', () => {
  it('starts the worker at the first request, numbers requests from 1 and routes replies', async () => {
    const { engine, workers, latest } = setup();
    expect(workers).toHaveLength(0);
    const progress = [];
    const prepared = engine.request({ type: 'prepare', engine: 'auto' }, { onProgress: (reply) => progress.push(reply) });
    const spoken = engine.request({ type: 'generate', text: 'Hi.', voice: 'af_heart', engine: 'auto' });
    const worker = latest();
    expect(workers).toHaveLength(1);
    expect(worker.sent).toEqual([
      { type: 'prepare', engine: 'auto', id: 1 },
      { type: 'generate', text: 'Hi.', voice: 'af_heart', engine: 'auto', id: 2 },
    ]);

    worker.reply({ id: 1, type: 'loading', file: 'onnx/model.onnx', progress: 50 });
    worker.reply({ id: 99, type: 'ready', backend: 'wasm', setupMs: 0 });
    worker.reply({ id: 1, type: 'ready', backend: 'wasm', setupMs: 12 });
    worker.reply({ id: 1, type: 'loading', file: 'late', progress: 1 });
    worker.reply({ id: 2, type: 'error', error: 'Could not run the voice on this device. Try again or connect a provider.' });
    await expect(prepared).resolves.toEqual({ id: 1, type: 'ready', backend: 'wasm', setupMs: 12 });
    await expect(spoken).rejects.toThrow('Could not run the voice on this device. Try again or connect a provider.');
    expect(progress).toEqual([{ id: 1, type: 'loading', file: 'onnx/model.onnx', progress: 50 }]);
  });

  it('rejects with engineLoadError when the worker cannot be made', async () => {
    const engine = SpeechEngine(() => {
      throw new Error('no workers here');
    }, { recycleWorkers: false });
    const error = await engine.request({ type: 'prepare' }).catch((e) => e);
    expect(error.message).toBe(loadErrorText);
    expect(engineLoadError()).not.toBe(engineLoadError());
  });
});

describe('SpeechEngine stop and abort', () => {
  it('rejects an already aborted request at once, without a worker or an id', async () => {
    const { engine, workers, latest } = setup();
    const error = await engine.request({ type: 'prepare' }, { signal: AbortSignal.abort() }).catch((e) => e);
    expect(error).toBeInstanceOf(DOMException);
    expect([error.name, error.message]).toEqual(['AbortError', 'Stopped']);
    expect(workers).toHaveLength(0);
    engine.request({ type: 'prepare' });
    expect(latest().sent[0].id).toBe(1);
  });

  it('an abort stops the worker and rejects every pending request; the next starts a new worker', async () => {
    const { engine, workers, latest } = setup();
    const controller = new AbortController();
    const first = engine.request({ type: 'generate', text: 'a', voice: 'af_heart' }, { signal: controller.signal });
    const second = engine.request({ type: 'prepare' });
    controller.abort();
    for (const pending of [first, second]) {
      await expect(pending).rejects.toMatchObject({ name: 'AbortError', message: 'Stopped' });
    }
    expect(workers[0].terminated).toBe(true);

    const third = engine.request({ type: 'prepare' });
    expect(workers).toHaveLength(2);
    expect(latest().sent[0].id).toBe(3);
    latest().finish();
    await expect(third).resolves.toMatchObject({ id: 3, type: 'ready' });
  });

  it('a signal shared by two requests still stops the engine after the first settled', async () => {
    const { engine, latest } = setup();
    const controller = new AbortController();
    const first = engine.request({ type: 'prepare' }, { signal: controller.signal });
    const second = engine.request({ type: 'prepare' }, { signal: controller.signal });
    latest().reply({ id: 1, type: 'ready', backend: 'wasm', setupMs: 0 });
    await first;
    controller.abort();
    await expect(second).rejects.toMatchObject({ name: 'AbortError' });
    expect(latest().terminated).toBe(true);
  });
});

describe('SpeechEngine cutting texts', () => {
  const sentence = (n) => `Sentence number ${n} carries a handful of ordinary words to say aloud.`;
  const longText = [1, 2, 3, 4, 5, 6].map(sentence).join(' ');

  it('sends the pieces one at a time and joins their samples, summing the times', async () => {
    const { engine, latest } = setup({ recycleWorkers: true });
    const progress = [];
    const result = engine.request(
      { type: 'generate', text: longText, voice: 'af_heart', engine: 'webgpu' },
      { onProgress: (reply) => progress.push(reply.type) },
    );
    const worker = latest();
    const texts = [];
    for (let piece = 0; worker.sent.length > piece; piece += 1) {
      const { id, text } = worker.sent[piece];
      texts.push(text);
      expect(worker.sent).toHaveLength(piece + 1);
      worker.reply({ id, type: 'generating', backend: 'wasm' });
      worker.reply({ id, type: 'audio', samples: samples(10, piece), backend: 'wasm', setupMs: 1, generationMs: 2 });
      await flush();
    }
    expect(texts.length).toBeGreaterThan(2);
    expect(texts.every((text) => text.length <= 150)).toBe(true);
    expect(texts.join(' ')).toBe(longText);
    const reply = await result;
    expect(progress).toEqual(texts.map(() => 'generating'));
    expect(reply).toMatchObject({ id: texts.length, type: 'audio', backend: 'wasm', setupMs: texts.length, generationMs: 2 * texts.length });
    expect(Array.from(reply.samples)).toEqual(texts.flatMap((_, piece) => Array(10).fill(piece)));
  });

  it('stops at the first failing piece', async () => {
    const { engine, latest } = setup({ recycleWorkers: true });
    const result = engine.request({ type: 'generate', text: longText, voice: 'af_heart' });
    latest().reply({ id: 1, type: 'error', error: 'Could not run the voice on this device. Try again or connect a provider.' });
    await expect(result).rejects.toThrow('Could not run the voice');
    expect(latest().sent).toHaveLength(1);
  });

  it.each([
    ['a text that packs into one piece is sent unchanged', true, '  Hello there, friend.  ', 1],
    ['a long first sentence before a second one makes two requests', true, `${'word '.repeat(19)}ends. Short one.`, 2],
    ['nothing is cut with recycling off', false, longText, 1],
  ])('%s', async (_, recycleWorkers, text, requests) => {
    const { engine, latest } = setup({ recycleWorkers });
    engine.request({ type: 'generate', text, voice: 'af_heart' });
    const worker = latest();
    if (requests === 1) expect(worker.sent[0].text).toBe(text);
    for (let sent = 0; sent < requests; sent += 1) {
      worker.finish({ samples: samples(1), backend: 'wasm' });
      await flush();
    }
    expect(worker.sent).toHaveLength(requests);
  });
});

describe('isWebKit', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko)', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36', false],
    ['Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0', false],
    [undefined, false],
  ])('%s → %s', (userAgent, expected) => {
    expect(isWebKit(userAgent === undefined ? undefined : { userAgent })).toBe(expected);
  });
});
