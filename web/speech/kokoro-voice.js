/**
 * The Kokoro voice on ONNX Runtime, as the speech worker serves it: the
 * runtime's settings, the model's loading and the request handler. Loaded by
 * the worker's entry once the runtime's compile has started.
 */
import { ensureCompiledRuntime, precompiledLoaderUrl, runtimeBinaryUrl } from './runtime-start.js';
import { env } from '@huggingface/transformers';
import { KokoroTTS } from 'kokoro-js';
import { VoiceRunner } from './voice-runner.js';
import { loadPhonemizer } from './phonemizer-on-demand.js';
import { routeVoiceDownloads, wasmThreadCount } from './speech-runtime.js';

/** The voice model's repository on the model hub. */
export const voiceModelId = 'onnx-community/Kokoro-82M-v1.0-ONNX';

const wasmSettings = env.backends.onnx.wasm;
// `wasm` is where the runtime would read its file itself, were no compiled module handed over.
wasmSettings.wasmPaths = { mjs: precompiledLoaderUrl, wasm: runtimeBinaryUrl };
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

/** Serves one EngineRequest with the voice, reporting progress on the way. */
export const handleVoiceRequest = VoiceRunner({ load: loadVoiceModel, hasGpu });
