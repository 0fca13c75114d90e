import { describe, expect, it } from 'vitest';
import { serveWorkerRequests, voiceErrorText, voiceLoadErrorText } from './worker-requests.js';
import { VoiceRunner } from './voice-runner.js';
import { fakeVoicePipeline } from './testing/fake-voice-pipeline.js';

/** A worker scope whose posted messages are cloned (and transferred) like real ones. */
function fakeScope() {
  const scope = new EventTarget();
  scope.sent = [];
  scope.received = [];
  scope.postMessage = (message, transfer = []) => {
    scope.sent.push(message);
    scope.received.push(structuredClone(message, { transfer }));
  };
  scope.ask = (request) => scope.dispatchEvent(new MessageEvent('message', { data: request }));
  scope.finals = () => scope.received.filter((reply) => ['ready', 'audio', 'error'].includes(reply.type));
  return scope;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('serveWorkerRequests', () => {
  it('serves requests one at a time in arrival order, id first in every reply', async () => {
    const scope = fakeScope();
    const pipeline = fakeVoicePipeline();
    serveWorkerRequests(scope, VoiceRunner({ load: pipeline.load, hasGpu: pipeline.hasGpu, now: pipeline.now }));
    scope.ask({ id: 1, type: 'prepare', engine: 'auto' });
    scope.ask({ id: 2, type: 'generate', engine: 'wasm', text: 'Hello there.', voice: 'af_heart' });
    await settle();

    const ids = scope.received.map((reply) => reply.id);
    expect(ids.lastIndexOf(1)).toBeLessThan(ids.indexOf(2));
    expect(scope.received.find((reply) => reply.id === 1 && reply.type === 'ready')).toEqual({
      id: 1, type: 'ready', backend: 'webgpu', setupMs: 250,
    });
    for (const reply of scope.received) expect(Object.keys(reply).slice(0, 2)).toEqual(['id', 'type']);
    expect(scope.received.filter((reply) => reply.id === 2).map((reply) => reply.type)).toEqual([
      'loading', 'loading', 'loading', 'generating', 'audio',
    ]);
  });

  it('answers a failed request with the fixed error text and goes on with the next', async () => {
    const scope = fakeScope();
    let calls = 0;
    serveWorkerRequests(scope, async (request, report) => {
      calls += 1;
      if (request.type === 'prepare') {
        report({ type: 'fallback' });
        throw new Error('adapter lost: do not show this');
      }
      return { type: 'audio', samples: new Float32Array(3), backend: 'wasm', setupMs: 0, generationMs: 1 };
    });
    scope.ask({ id: 7, type: 'prepare' });
    scope.ask(null);
    scope.ask({ id: 8, type: 'generate' });
    await settle();
    expect(calls).toBe(3);
    expect(scope.received.slice(0, 2)).toEqual([
      { id: 7, type: 'fallback' },
      { id: 7, type: 'error', error: voiceErrorText },
    ]);
    expect(voiceErrorText).toBe('Could not run the voice on this device. Try again or connect a provider.');
    expect(scope.finals().map((reply) => [reply.id, reply.type])).toEqual([
      [7, 'error'],
      [undefined, 'error'],
      [8, 'audio'],
    ]);
  });

  // A model that never arrived (offline: the hub is out of reach) is not a fault of this device.
  it.each([
    ['no model on either engine', { failLoadOn: ['webgpu', 'wasm'] }, 'af_heart', voiceLoadErrorText],
    ['no model on the CPU engine', { gpu: false, failLoadOn: ['wasm'] }, 'af_heart', voiceLoadErrorText],
    ['a GPU synthesis failure whose CPU model cannot load', { failSpeechOn: ['webgpu'], failLoadOn: ['wasm'] }, 'af_heart', voiceLoadErrorText],
    ['a loaded model that cannot speak', { gpu: false }, 'xx_unknown', voiceErrorText],
  ])('answers %s with its own text', async (_, pipelineOptions, voice, text) => {
    const scope = fakeScope();
    const pipeline = fakeVoicePipeline(pipelineOptions);
    serveWorkerRequests(scope, VoiceRunner({ load: pipeline.load, hasGpu: pipeline.hasGpu, now: pipeline.now }));
    scope.ask({ id: 4, type: 'generate', text: 'Hello.', voice });
    await settle();
    expect(scope.finals()).toEqual([{ id: 4, type: 'error', error: text }]);
    expect(voiceLoadErrorText).toBe("The voice couldn't load. Check your connection.");
  });

  it('transfers the samples, so neither the worker nor the model keep them', async () => {
    const scope = fakeScope();
    const pipeline = fakeVoicePipeline();
    let model;
    const load = async (options) => (model = await pipeline.load(options));
    serveWorkerRequests(scope, VoiceRunner({ load, hasGpu: pipeline.hasGpu, now: pipeline.now }));
    scope.ask({ id: 3, type: 'generate', text: 'Hi.', voice: 'af_heart' });
    await settle();

    const posted = scope.sent.at(-1);
    const received = scope.received.at(-1);
    expect(received.samples).toHaveLength(2400);
    expect(posted.samples.buffer.byteLength).toBe(0);
    // The reply carried a fresh copy: the pipeline's own audio is untouched.
    expect(model.audio).toHaveLength(2400);
    expect(received.samples).toEqual(model.audio);
  });

  it('posts nothing for a request after its final reply', async () => {
    const scope = fakeScope();
    let lateReport;
    serveWorkerRequests(scope, async (request, report) => {
      lateReport = report;
      return { type: 'ready', backend: 'wasm', setupMs: 0 };
    });
    scope.ask({ id: 4, type: 'prepare' });
    await settle();
    lateReport({ type: 'loading', file: 'onnx/model.onnx', progress: 100 });
    expect(scope.received).toEqual([{ id: 4, type: 'ready', backend: 'wasm', setupMs: 0 }]);
  });
});
