/**
 * Calls a remote voice and reads its answer off the page's main thread: the request and the
 * bounded read of the answer, then a WAV's integers, or ElevenLabs' JSON and Base64. What is left
 * for the engine's audio decoder goes back as bytes.
 *
 * Request: {id, provider, request: {url, headers, body}, text (the section text sent)}, and
 * {id, abort: true} to stop that call's exchange.
 * Reply: {id, samples} or {id, audio: ArrayBuffer, words} or {id, error: {name, message}}.
 */
import { readSectionAnswer, wholeBuffer } from './section-answer.js';
import { callService } from './service-call.js';

/** The exchanges under way, by call id, so that the page can stop one. */
const exchanges = new Map();

async function answerSection(id, provider, request, text) {
  const controller = new AbortController();
  exchanges.set(id, controller);
  let body;
  try {
    body = await callService(request, provider, controller.signal);
  } finally {
    exchanges.delete(id);
  }
  const { samples, audio, words } = readSectionAnswer(provider, body, text);
  // Moved rather than copied.
  if (samples) return self.postMessage({ id, samples, words }, [samples.buffer]);
  const buffer = wholeBuffer(audio);
  self.postMessage({ id, audio: buffer, words }, [buffer]);
}

self.addEventListener('message', async ({ data: { id, abort, provider, request, text } }) => {
  if (abort) return exchanges.get(id)?.abort();
  try {
    await answerSection(id, provider, request, text);
  } catch (error) {
    self.postMessage({ id, error: { name: error?.name ?? 'Error', message: String(error?.message ?? error) } });
  }
});

// Tells the page that this worker loaded: from now on a request posted here may reach the service.
self.postMessage({ started: true });
