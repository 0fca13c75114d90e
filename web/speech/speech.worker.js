/**
 * The speech worker: serves EngineRequest messages with the Kokoro voice on
 * ONNX Runtime, on the GPU through WebGPU or on the CPU through WebAssembly.
 *
 * This entry is kept small on purpose. Reading and compiling the runtime's
 * WebAssembly is the longest step of a start, so it begins as soon as the
 * worker runs; the inference libraries are a chunk of their own that arrives,
 * compiles and evaluates meanwhile. Requests that come first wait for that
 * chunk, in their order.
 */
import '../polyfills.js';
import './runtime-start.js';
import { VoiceLoadError } from './voice-errors.js';
import { serveWorkerRequests } from './worker-requests.js';

const voice = import('./kokoro-voice.js');
// Met again, and reported, by every request that awaits it.
voice.catch(() => {});

async function handleRequest(request, report) {
  let handleVoiceRequest;
  try {
    ({ handleVoiceRequest } = await voice);
  } catch (error) {
    throw new VoiceLoadError(error);
  }
  return handleVoiceRequest(request, report);
}

serveWorkerRequests(self, handleRequest);
