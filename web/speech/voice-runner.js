import { wantedEngine } from './engine-choice.js';
import { VoiceLoadError } from './voice-errors.js';

/**
 * @typedef {{ type: string, [field: string]: unknown }} ReplyBody an EngineReply without its id
 * @typedef {(reply: ReplyBody) => void} Report
 * @typedef {{ status?: string, file?: string, progress?: number }} DownloadEvent
 * @typedef {{ device: 'webgpu' | 'wasm', dtype: 'fp32' | 'q8', progress_callback: (event: DownloadEvent) => void }} LoadOptions
 * @typedef {{ generate: (text: string, options: { voice: string }) => Promise<{ audio: Float32Array }>, model: { dispose: () => Promise<unknown> } }} VoiceModel
 * @typedef {{
 *   load: (options: LoadOptions) => Promise<VoiceModel>,
 *   hasGpu: () => Promise<boolean>,
 *   loadedModel: VoiceModel | null,
 *   loadedFor: 'webgpu' | 'wasm' | null,
 *   backend: 'webgpu' | 'wasm' | null,
 * }} RunnerState
 */

const precisionFor = (backend) => (backend === 'webgpu' ? 'fp32' : 'q8');

/**
 * Loads the model, telling a failed load apart from a failed synthesis.
 * @param {RunnerState} runner
 * @param {LoadOptions} options
 */
async function loadModel(runner, options) {
  try {
    return await runner.load(options);
  } catch (error) {
    throw new VoiceLoadError(error);
  }
}

/**
 * Releases the loaded model, if any.
 * @param {RunnerState} runner
 */
export async function disposeModel(runner) {
  const model = runner.loadedModel;
  if (!model) return;
  // Forget it first: a model whose disposal failed must not be reused.
  runner.loadedModel = null;
  await model.model.dispose();
}

/**
 * Makes sure a model standing for `wanted` is loaded, falling back to the
 * CPU engine when the GPU is missing or its load fails.
 * @param {RunnerState} runner
 * @param {'webgpu' | 'wasm'} wanted
 * @param {Report} report
 */
export async function ensureModel(runner, wanted, report) {
  if (runner.loadedModel && runner.loadedFor === wanted) return;
  await disposeModel(runner);
  runner.loadedFor = wanted;
  runner.backend = wanted === 'webgpu' && (await runner.hasGpu()) ? 'webgpu' : 'wasm';
  if (wanted === 'webgpu' && runner.backend === 'wasm') report({ type: 'fallback' });

  const progress_callback = (event) => {
    if (event?.status === 'progress') report({ type: 'loading', file: event.file, progress: event.progress });
  };
  try {
    runner.loadedModel = await loadModel(runner, { device: runner.backend, dtype: precisionFor(runner.backend), progress_callback });
  } catch (error) {
    if (runner.backend !== 'webgpu') throw error;
    runner.backend = 'wasm';
    report({ type: 'fallback' });
    runner.loadedModel = await loadModel(runner, { device: 'wasm', dtype: 'q8', progress_callback });
  }
}

/**
 * Makes the one runner of a speech worker and gives its request handler,
 * which resolves to the final reply (without id) or fails.
 * @param {{ load: RunnerState['load'], hasGpu: RunnerState['hasGpu'], now?: () => number }} options
 * @returns {(request: Record<string, unknown>, report: Report) => Promise<ReplyBody>}
 */
export function VoiceRunner({ load, hasGpu, now = () => performance.now() }) {
  /** @type {RunnerState} */
  const runner = { load, hasGpu, loadedModel: null, loadedFor: null, backend: null };

  const speak = (request) =>
    runner.loadedModel.generate(/** @type {string} */ (request.text), { voice: /** @type {string} */ (request.voice) });

  return async function handleRequest(request, report) {
    const t0 = now();
    const wanted = wantedEngine(request.engine, request.saveData === true);
    await ensureModel(runner, wanted, report);
    const setupMs = now() - t0;
    if (request.type === 'prepare') return { type: 'ready', backend: runner.backend, setupMs };

    report({ type: 'generating', backend: runner.backend });
    const t1 = now();
    let audio;
    try {
      audio = await speak(request);
    } catch (error) {
      if (runner.backend !== 'webgpu') throw error;
      await disposeModel(runner);
      report({ type: 'fallback' });
      await ensureModel(runner, 'wasm', report);
      // The CPU model now stands in for the GPU until a "wasm" request reloads.
      runner.loadedFor = wanted;
      audio = await speak(request);
    }
    const generationMs = now() - t1;
    return { type: 'audio', samples: new Float32Array(audio.audio), backend: runner.backend, setupMs, generationMs };
  };
}
