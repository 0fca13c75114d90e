/**
 * Test page for the speech worker: gives tests the real worker, the real
 * SpeechEngine and a worker that crashes at start, on `window.speechHarness`.
 */
import '../../../web/polyfills.js';
import { SpeechEngine } from '../../../web/speech/speech-engine.js';

const finalTypes = ['ready', 'audio', 'error'];

const makeSpeechWorker = () =>
  new Worker(new URL('../../../web/speech/speech.worker.js', import.meta.url), { type: 'module' });

/** The speech worker without the methods that Chromium 102 lacks. */
const makeChromium102Worker = () => new Worker(new URL('./chromium102-speech.worker.js', import.meta.url), { type: 'module' });

/** The speech worker that answers a "wasm-calls" message with its WebAssembly compilations. */
const makeRecordingWorker = () => new Worker(new URL('./recording-speech.worker.js', import.meta.url), { type: 'module' });

/** A worker whose script throws as it starts, as a crashed worker does. */
const makeCrashingWorker = () =>
  new Worker(URL.createObjectURL(new Blob(['throw new Error("crashed")'], { type: 'text/javascript' })), {
    type: 'module',
  });

/** A reply made cloneable for the test: samples become their count, peak and type. */
function summarize(reply) {
  if (!reply?.samples) return reply;
  const { samples, ...rest } = reply;
  let peak = 0;
  for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
  return { ...rest, samples: { type: samples.constructor.name, length: samples.length, peak } };
}

/** Posts one request to a worker and gives all its replies, up to the final one. */
function ask(worker, request) {
  return new Promise((resolve) => {
    const replies = [];
    const onMessage = ({ data }) => {
      if (data.id !== request.id) return;
      const at = performance.now();
      replies.push({ ...summarize(data), at });
      if (!finalTypes.includes(data.type)) return;
      worker.removeEventListener('message', onMessage);
      resolve(replies);
    };
    worker.addEventListener('message', onMessage);
    worker.postMessage(request);
  });
}

/** The WebAssembly compilations of a recording worker so far. */
const wasmCalls = (worker) =>
  new Promise((resolve) => {
    const onMessage = ({ data }) => {
      if (data.type !== 'wasm-calls') return;
      worker.removeEventListener('message', onMessage);
      resolve(data.calls);
    };
    worker.addEventListener('message', onMessage);
    worker.postMessage({ id: 'wasm-calls', type: 'wasm-calls' });
  });

window.speechHarness = {
  SpeechEngine,
  makeSpeechWorker,
  makeChromium102Worker,
  makeRecordingWorker,
  makeCrashingWorker,
  ask,
  summarize,
  wasmCalls,
};
