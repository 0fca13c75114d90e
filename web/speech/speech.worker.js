/**
 * The speech worker: serves EngineRequest messages with the Kokoro voice on
 * ONNX Runtime, on the GPU through WebGPU or on the CPU through WebAssembly.
 */
import '../polyfills.js';
import { ensureCompiledRuntime, precompiledLoaderUrl } from './runtime-start.js';
import { env } from '@huggingface/transformers';
import { KokoroTTS } from 'kokoro-js';
import { VoiceRunner } from './voice-runner.js';
import { serveWorkerRequests } from './worker-requests.js';
import { loadPhonemizer } from './phonemizer-on-demand.js';
import { routeVoiceDownloads, runtimeBinaryFile, runtimeFolder, wasmThreadCount } from './speech-runtime.js';

export { normalizeEngine, wantedEngine } from './engine-choice.js';
export { VoiceRunner, ensureModel, disposeModel } from './voice-runner.js';
export { serveWorkerRequests, voiceErrorText, voiceLoadErrorText } from './worker-requests.js';

/** The voice model's repository on the model hub. */
export const voiceModelId = 'onnx-community/Kokoro-82M-v1.0-ONNX';

const wasmSettings = env.backends.onnx.wasm;
// `wasm` is where the runtime would read its file itself, were no compiled module handed over.
wasmSettings.wasmPaths = { mjs: precompiledLoaderUrl, wasm: runtimeFolder(self.location) + runtimeBinaryFile };
wasmSettings.numThreads = wasmThreadCount(self);
env.remoteHost = __QUILLO_MODEL_HUB__;
routeVoiceDownloads(self, __QUILLO_MODEL_HUB__);

async function loadVoiceModel(options) {
  await ensureCompiledRuntime();
  const model = await KokoroTTS.from_pretrained(voiceModelId, options);
  // Unpacked once the model is ready, not before: only texts need it. The first text waits for
  // it, and its failure is that text's.
  loadPhonemizer().catch(() => {});
  return model;
}

async function hasGpu() {
  try {
    return Boolean(self.navigator.gpu && (await self.navigator.gpu.requestAdapter()));
  } catch {
    return false;
  }
}

serveWorkerRequests(self, VoiceRunner({ load: loadVoiceModel, hasGpu }));
