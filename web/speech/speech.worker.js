/**
 * The speech worker: serves EngineRequest messages with the Kokoro voice on
 * ONNX Runtime, on the GPU through WebGPU or on the CPU through WebAssembly.
 */
import '../polyfills.js';
import { env } from '@huggingface/transformers';
import { KokoroTTS } from 'kokoro-js';
import { VoiceRunner } from './voice-runner.js';
import { serveWorkerRequests } from './worker-requests.js';
import { readBinary, routeVoiceDownloads, runtimeBinaryFile, runtimeFolder, wasmThreadCount } from './speech-runtime.js';

export { normalizeEngine, wantedEngine } from './engine-choice.js';
export { VoiceRunner, ensureModel, disposeModel } from './voice-runner.js';
export { serveWorkerRequests, voiceErrorText, voiceLoadErrorText } from './worker-requests.js';

/** The voice model's repository on the model hub. */
export const voiceModelId = 'onnx-community/Kokoro-82M-v1.0-ONNX';

const runtimeAt = runtimeFolder(self.location);
const wasmSettings = env.backends.onnx.wasm;
wasmSettings.wasmPaths = runtimeAt;
wasmSettings.numThreads = wasmThreadCount(self);
env.remoteHost = __QUILLO_MODEL_HUB__;
routeVoiceDownloads(self, __QUILLO_MODEL_HUB__);

let runtimeBinary = null;

/** The runtime's WebAssembly file, read once; a failed read is tried again next time. */
function ensureRuntimeBinary() {
  runtimeBinary ??= readBinary(runtimeAt + runtimeBinaryFile).then(
    (binary) => {
      wasmSettings.wasmBinary = binary;
    },
    (error) => {
      runtimeBinary = null;
      throw error;
    },
  );
  return runtimeBinary;
}

async function loadVoiceModel(options) {
  await ensureRuntimeBinary();
  return KokoroTTS.from_pretrained(voiceModelId, options);
}

async function hasGpu() {
  try {
    return Boolean(self.navigator.gpu && (await self.navigator.gpu.requestAdapter()));
  } catch {
    return false;
  }
}

serveWorkerRequests(self, VoiceRunner({ load: loadVoiceModel, hasGpu }));
