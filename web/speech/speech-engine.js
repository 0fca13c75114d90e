import { packText } from '../pipeline/sections/section-planning.js';

/** GPU samples (five seconds at 24 kHz) after which an idle worker is replaced. */
export const recycleSampleLimit = 120000;
/** Longest piece of text sent to a worker when texts are cut. */
export const splitLength = 150;

const engineLoadErrorText =
  'The voice engine could not load. Close all Quillo tabs and app windows, then reopen and continue this sarv. Saved sections are kept.';

/** A new error for requests that no worker can serve. */
export function engineLoadError() {
  return new Error(engineLoadErrorText);
}

const stopError = () => new DOMException('Stopped', 'AbortError');

/**
 * Whether the page runs in WebKit (not in a Chromium-based browser).
 * @param {{ userAgent?: string } | undefined} [nav]
 */
export function isWebKit(nav = globalThis.navigator) {
  const agent = nav?.userAgent;
  return typeof agent === 'string' && agent.includes('AppleWebKit') && !agent.includes('Chrome/');
}

const makeSpeechWorker = () => new Worker(new URL('./speech.worker.js', import.meta.url), { type: 'module' });

/** The reply of a text cut into pieces: the last reply with all samples and summed times. */
function combineReplies(replies) {
  const samples = new Float32Array(replies.reduce((sum, reply) => sum + (reply.samples?.length ?? 0), 0));
  let offset = 0;
  for (const reply of replies) {
    if (!reply.samples) continue;
    samples.set(reply.samples, offset);
    offset += reply.samples.length;
  }
  const sum = (field) => replies.reduce((total, reply) => total + (reply[field] ?? 0), 0);
  return { ...replies.at(-1), samples, setupMs: sum('setupMs'), generationMs: sum('generationMs') };
}

/**
 * The page's client of its speech worker: numbers requests, routes replies,
 * cancels, recovers once from a crashed worker onto the CPU engine and, when
 * `recycleWorkers` is on, cuts texts and replaces workers after GPU output.
 * @param {() => Worker} [makeWorker]
 * @param {{ recycleWorkers?: boolean }} [options]
 * @returns {{ request: (request: object, options?: { signal?: AbortSignal, onProgress?: (reply: object) => void }) => Promise<any>, stop: () => void }}
 */
export function SpeechEngine(makeWorker = makeSpeechWorker, { recycleWorkers = isWebKit() } = {}) {
  /** @type {{ worker: Worker, dropsLoading: boolean } | null} */
  let current = null;
  let lastId = 0;
  let gpuSamples = 0;
  let afterRecycle = false;
  let recoveryUsed = false;
  /** @type {Map<number, { request: object, onProgress: Function, resolve: Function, reject: Function }>} */
  const pending = new Map();

  function forgetWorker() {
    const worker = current?.worker;
    current = null;
    worker?.terminate();
  }

  function send(id, request) {
    current.worker.postMessage({ ...request, ...(recoveryUsed ? { engine: 'wasm' } : {}), id });
  }

  function recycleIfDue() {
    if (!recycleWorkers || gpuSamples <= recycleSampleLimit || pending.size > 0) return;
    forgetWorker();
    afterRecycle = true;
  }

  function onReply(record, reply) {
    if (record !== current) return;
    const entry = pending.get(reply?.id);
    if (!entry) return;
    if (reply.type === 'error') {
      entry.reject(new Error(reply.error));
    } else if (reply.type === 'audio' || reply.type === 'ready') {
      if (reply.type === 'audio' && reply.backend === 'webgpu') gpuSamples += reply.samples?.length ?? 0;
      entry.resolve(reply);
      recycleIfDue();
    } else if (!(record.dropsLoading && reply.type === 'loading')) {
      entry.onProgress(reply);
    }
  }

  function startWorker() {
    const record = { worker: makeWorker(), dropsLoading: afterRecycle };
    current = record;
    gpuSamples = 0;
    record.worker.addEventListener('message', (event) => onReply(record, event.data));
    record.worker.addEventListener('error', () => handleWorkerCrash(record));
    record.worker.addEventListener('messageerror', () => handleWorkerCrash(record));
  }

  function recover() {
    recoveryUsed = true;
    for (const entry of [...pending.values()]) entry.onProgress({ type: 'recovering' });
    if (pending.size === 0) return true;
    try {
      startWorker();
      for (const [id, entry] of pending) send(id, entry.request);
      return true;
    } catch {
      return false;
    }
  }

  function handleWorkerCrash(record) {
    if (record !== current) return;
    forgetWorker();
    if (!recoveryUsed && pending.size > 0 && recover()) return;
    forgetWorker();
    for (const entry of [...pending.values()]) entry.reject(engineLoadError());
  }

  function stop() {
    forgetWorker();
    for (const entry of [...pending.values()]) entry.reject(stopError());
    pending.clear();
  }

  function workerRequest(request, { signal, onProgress = () => {} }) {
    if (signal?.aborted) return Promise.reject(stopError());
    const id = ++lastId;
    return new Promise((resolve, reject) => {
      // One listener per request: a signal shared by several requests must
      // still stop the engine after the first of them has settled.
      const onAbort = () => stop();
      const settle = (finish) => (value) => {
        signal?.removeEventListener('abort', onAbort);
        pending.delete(id);
        finish(value);
      };
      pending.set(id, { request, onProgress, resolve: settle(resolve), reject: settle(reject) });
      signal?.addEventListener('abort', onAbort, { once: true });
      try {
        if (!current) startWorker();
        send(id, request);
      } catch {
        pending.get(id)?.reject(engineLoadError());
      }
    });
  }

  async function request(engineRequest, options = {}) {
    const { text } = engineRequest;
    const pieces =
      recycleWorkers && engineRequest.type === 'generate' && typeof text === 'string' ? packText(text, splitLength) : [];
    if (pieces.length < 2) return workerRequest(engineRequest, options);
    const replies = [];
    for (const piece of pieces) replies.push(await workerRequest({ ...engineRequest, text: piece }, options));
    return combineReplies(replies);
  }

  return { request, stop };
}
