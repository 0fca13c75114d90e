/**
 * The page's side of the remote section worker: one worker per run, kept with the run's audio
 * context and ended when the context closes, so that the sections of a run share one worker and
 * a finished run leaves none behind.
 */
import { unusableMessage } from './provider-answer.js';

/** @type {WeakMap<BaseAudioContext, {worker: Worker, calls: Map<number, (reply: object) => void>, nextId: number}>} */
const sectionWorkers = new WeakMap();

function workerFor(audioContext) {
  const known = sectionWorkers.get(audioContext);
  if (known) return known;
  const worker = new Worker(new URL('./remote-section.worker.js', import.meta.url), { type: 'module' });
  const sections = { worker, calls: new Map(), nextId: 1, started: false };
  worker.addEventListener('message', ({ data }) => {
    if (data.started) return void (sections.started = true);
    const call = sections.calls.get(data.id);
    sections.calls.delete(data.id);
    call?.(data);
  });
  // A worker that could not load has sent nothing, so its sections are handed back to be called
  // from the page; one that stopped later, which only happens in the middle of a call, may have
  // sent them, so they fail. The next call starts anew.
  worker.addEventListener('error', () => {
    sectionWorkers.delete(audioContext);
    const outcome = sections.started ? { error: { name: 'Error', message: unusableMessage } } : { unstarted: true };
    for (const call of sections.calls.values()) call(outcome);
    sections.calls.clear();
  });
  audioContext.addEventListener('statechange', () => {
    if (audioContext.state !== 'closed') return;
    worker.terminate();
    sectionWorkers.delete(audioContext);
  });
  sectionWorkers.set(audioContext, sections);
  return sections;
}

/**
 * Calls a remote voice in the run's worker, which reads the answer there. The page only posts the
 * request and receives the samples or the audio's bytes, moved rather than copied.
 * @param {string} provider "deepinfra" (a WAV) or "elevenlabs" (JSON with a Base64 MP3)
 * @param {{url: string, headers: Record<string, string>, body: object}} request
 * @param {string} text the section text sent, for ElevenLabs' word times
 * @param {AbortSignal} signal stops the call with the signal's AbortError
 * @param {BaseAudioContext} audioContext the run's context, which the worker lives with
 * @returns {Promise<import('./section-answer.js').SectionAnswer & {unstarted?: boolean}>}
 *   the answer as the worker read it, or `unstarted` when the worker could not load and nothing
 *   was sent
 * @throws {Error} with the message for the user, or the run's AbortError
 */
export function callSectionOffThread(provider, request, text, signal, audioContext) {
  const sections = workerFor(audioContext);
  const id = sections.nextId++;
  const stopped = () => signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
  return new Promise((resolve, reject) => {
    const stop = () => {
      sections.calls.delete(id);
      sections.worker.postMessage({ id, abort: true });
      reject(stopped());
    };
    if (signal.aborted) return reject(stopped());
    signal.addEventListener('abort', stop, { once: true });
    sections.calls.set(id, (reply) => {
      signal.removeEventListener('abort', stop);
      if (reply.error) {
        const error = new Error(reply.error.message);
        error.name = reply.error.name;
        reject(error);
      } else {
        resolve({ unstarted: reply.unstarted, words: reply.words, samples: reply.samples, audio: reply.audio && new Uint8Array(reply.audio) });
      }
    });
    sections.worker.postMessage({ id, provider, request, text });
  });
}
