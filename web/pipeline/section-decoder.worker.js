/**
 * Calls a remote voice and turns its answer into 24,000 Hz samples off the page's main thread:
 * the request and the bounded read of the answer, then a WAV's integers, or ElevenLabs' JSON,
 * Base64 text and MP3 (WebCodecs) with the change of rate. Audio that this worker cannot decode
 * goes back as bytes, for the run's audio context to decode or to refuse.
 *
 * Request: {id, provider, request: {url, headers, body}, text (the section text sent)}, and
 * {id, abort: true} to stop that call's exchange.
 * Reply: {id, samples, words} or {id, undecoded: ArrayBuffer, words} or {id, error: {name, message}}.
 */
import { wordTimingsFromAlignment } from './alignment-words.js';
import { readElevenLabsAnswer } from './elevenlabs-answer.js';
import { decodeMp3, startSliceWorkers } from './mp3-decoding.js';
import { incompleteMessage } from './provider-answer.js';
import { callService } from './service-call.js';
import { firstChannelSamples, readWavLayout } from './wav-samples.js';

const sectionRate = 24000;

/**
 * The first channel of a whole 24,000 Hz WAV, or null for other audio; a WAV cut short fails.
 * @param {Uint8Array} bytes
 */
function wavSamples(bytes) {
  const layout = readWavLayout(bytes);
  if (layout && !layout.complete) throw new Error(incompleteMessage);
  return layout?.rate === sectionRate ? firstChannelSamples(bytes, layout) : null;
}

/** Posts the samples, or else the bytes back, moving rather than copying either. */
function reply(id, samples, bytes, words) {
  if (samples) self.postMessage({ id, samples, words }, [samples.buffer]);
  else {
    const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer : bytes.slice().buffer;
    self.postMessage({ id, undecoded: whole, words }, [whole]);
  }
}

/** The exchanges under way, by call id, so that the page can stop one. */
const exchanges = new Map();

async function answerSection(id, provider, request, text) {
  if (provider === 'elevenlabs') startSliceWorkers();
  const controller = new AbortController();
  exchanges.set(id, controller);
  let body;
  try {
    body = await callService(request, provider, controller.signal);
  } finally {
    exchanges.delete(id);
  }
  if (provider !== 'elevenlabs') return reply(id, wavSamples(body), body);
  const { fields, audio } = readElevenLabsAnswer(body);
  const words = wordTimingsFromAlignment(text, fields.alignment);
  return reply(id, await decodeMp3(audio), audio, words);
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
