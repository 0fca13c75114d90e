/**
 * Benchmark page: runs the voice model file alone on ONNX Runtime, set up as
 * the speech worker sets it up, to time the model's own run without the
 * pipeline, the worker and the messages around it.
 */
import * as ort from 'onnxruntime-web';
import { cpuRuntime, readBinary, runtimeFolder, wasmThreadCount } from '../../../web/speech/speech-runtime.js';

const modelUrl = `${__QUILLO_MODEL_HUB__}/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/onnx/model_quantized.onnx`;

async function openSession() {
  // The build the application's engine loads, which has no WebGPU.
  const runtime = { mjs: runtimeFolder(location) + cpuRuntime.loader, wasm: runtimeFolder(location) + cpuRuntime.binary };
  ort.env.wasm.wasmPaths = runtime;
  ort.env.wasm.numThreads = wasmThreadCount(self);
  ort.env.wasm.wasmBinary = await readBinary(runtime.wasm);
  const model = new Uint8Array(await (await fetch(modelUrl)).arrayBuffer());
  return ort.InferenceSession.create(model, { executionProviders: ['wasm'] });
}

let session;

/**
 * Times `repeats` runs of the model on `tokens` input tokens.
 * @returns {Promise<number[]>} milliseconds per run
 */
async function timeRuns(tokens, repeats) {
  session ??= await openSession();
  const feeds = () => ({
    input_ids: new ort.Tensor('int64', new BigInt64Array(tokens).fill(5n), [1, tokens]),
    style: new ort.Tensor('float32', new Float32Array(256), [1, 256]),
    speed: new ort.Tensor('float32', [1], [1]),
  });
  const times = [];
  for (let run = 0; run < repeats; run += 1) {
    const input = feeds();
    const start = performance.now();
    await session.run(input);
    times.push(performance.now() - start);
  }
  return times;
}

window.modelRun = { timeRuns };
