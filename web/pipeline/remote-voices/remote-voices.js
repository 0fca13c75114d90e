/**
 * The remote speech services that can record a sarv with the user's own key: the request for one
 * section, the call with its messages, and the decoding of the answer into the same 24,000 Hz
 * samples that the on-device voice makes.
 */

import { wordTimingsFromAlignment } from './alignment-words.js';
import { boundedCall, unusableMessage } from './provider-answer.js';
import { callSectionOffThread } from './remote-section.js';
import { keyCanBeSent, unsendableKeyMessage } from './provider-key-text.js';
import { readSectionAnswer, wholeBuffer } from './section-answer.js';
import { callService } from './service-call.js';

export { wordTimingsFromAlignment };

/** The Kokoro voices offered by the page, the default first: [voice id, label]. */
export const voiceChoices = [
  ['af_heart', 'Heart · American female'],
  ['af_bella', 'Bella · American female'],
  ['am_michael', 'Michael · American male'],
  ['bf_emma', 'Emma · British female'],
  ['bm_george', 'George · British male'],
];

/** The model that DeepInfra runs for every Kokoro request, and the model field of Kokoro sarvs. */
export const kokoroModel = 'hexgrad/Kokoro-82M';

/** The ElevenLabs models a sarv may be made with. */
export const elevenLabsModels = ['eleven_flash_v2_5', 'eleven_multilingual_v2'];

const sectionRate = 24000;
const resampleMessage = 'This browser could not resample provider audio. Try another browser.';
const elevenLabsVoicePattern = /^[a-zA-Z0-9_-]{1,100}$/;

// Deployment settings: the build puts the public hosts here, a test build its loopback fakes.
const serviceHosts = {
  deepinfra: __QUILLO_DEEPINFRA_API__,
  elevenlabs: __QUILLO_ELEVENLABS_API__,
};

/**
 * The short name of a Kokoro voice: its label up to the first " · "; the first voice's for an id
 * that is not offered.
 * @param {string} voice a voice id
 * @returns {string} e.g. "Heart"
 */
export function voiceNameFor(voice) {
  const [, label] = voiceChoices.find(([id]) => id === voice) ?? voiceChoices[0];
  return label.split(' · ')[0];
}

/**
 * The name under which a provider is shown to the user.
 * @param {string|{provider?: string}} source a record, a provider config or a bare provider value
 * @returns {'On device'|'DeepInfra'|'ElevenLabs'}
 */
export function providerLabel(source) {
  const provider = typeof source === 'string' ? source : source?.provider;
  if (provider === 'local') return 'On device';
  if (provider === 'deepinfra') return 'DeepInfra';
  return 'ElevenLabs';
}

/**
 * @typedef {object} ProviderRequest
 * @property {string} url absolute address
 * @property {Record<string, string>} headers
 * @property {object} body sent as JSON
 */

/**
 * Builds and checks the request for one section; no network access. Validation failures come in
 * a fixed order (key, then provider, voice and model) so that the user fixes the key first.
 * @param {string} provider "deepinfra" or "elevenlabs"
 * @param {string} key the API key as typed; sent trimmed
 * @param {string} voice Kokoro voice id (DeepInfra) or ElevenLabs voice id
 * @param {string} model ElevenLabs model id; ignored for DeepInfra
 * @param {string} text the section text
 * @returns {ProviderRequest}
 * @throws {Error} with the message the user sees
 */
export function buildProviderRequest(provider, key, voice, model, text) {
  const trimmedKey = String(key ?? '').trim();
  if (trimmedKey === '') throw new Error('Enter your provider API key first.');
  if (!keyCanBeSent(trimmedKey)) throw new Error(unsendableKeyMessage);
  if (provider === 'deepinfra') {
    return {
      url: `${serviceHosts.deepinfra}/v1/openai/audio/speech`,
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${trimmedKey}` },
      body: { model: kokoroModel, input: text, voice, response_format: 'wav' },
    };
  }
  if (provider === 'elevenlabs') {
    if (typeof voice !== 'string' || !elevenLabsVoicePattern.test(voice)) throw new Error('Enter a valid ElevenLabs voice ID.');
    if (!elevenLabsModels.includes(model)) throw new Error('Choose a supported ElevenLabs model.');
    // The voice pattern admits no character that would need escaping in the path.
    return {
      url: `${serviceHosts.elevenlabs}/v1/text-to-speech/${voice}/with-timestamps?output_format=mp3_44100_128`,
      headers: { 'Content-Type': 'application/json', 'xi-api-key': trimmedKey },
      body: { text, model_id: model },
    };
  }
  throw new Error('Unsupported speech provider.');
}

/**
 * The first channel of an audio file at 24,000 Hz, decoded by the engine in the run's context,
 * which converts it to the context's rate on the engine's own decoding thread.
 * @param {Uint8Array} bytes
 * @param {BaseAudioContext} audioContext
 * @returns {Promise<Float32Array>}
 */
async function decodeAudio(bytes, audioContext) {
  let audio;
  try {
    audio = await audioContext.decodeAudioData(wholeBuffer(bytes));
  } catch (error) {
    // "Unable to decode audio data": the answer holds no audio, or audio cut short.
    if (error?.name === 'EncodingError') throw new Error(unusableMessage);
    throw error;
  }
  if (audio.sampleRate !== sectionRate) throw new Error(resampleMessage);
  return audio.getChannelData(0).slice();
}

/**
 * Calls the service and reads its answer: in the run's worker, where neither the exchange nor the
 * reading of the answer touches the page's main thread, or on the page when no worker can load.
 * @returns {Promise<import('./section-answer.js').SectionAnswer>}
 */
async function callAndRead(provider, request, text, signal, audioContext) {
  if (typeof Worker === 'function') {
    const answer = await callSectionOffThread(provider, request, text, signal, audioContext);
    if (!answer.unstarted) return answer;
  }
  return readSectionAnswer(provider, await callService(request, provider, signal), text);
}

/**
 * @typedef {object} ProviderConfig
 * @property {string} provider "deepinfra" or "elevenlabs"
 * @property {string} key
 * @property {string} voice
 * @property {string} model
 */

/**
 * Records one section with a remote service. The call is bounded in time and its answer in size,
 * so that a service that hangs or floods fails the section instead of holding the run.
 * @param {ProviderConfig} config
 * @param {string} text the section text
 * @param {AbortSignal} signal the run's abort signal
 * @param {BaseAudioContext} audioContext the run's 24,000 Hz context; it decodes what is not a
 *   plain 24,000 Hz WAV, and the run's worker lives with it
 * @returns {Promise<Float32Array|{samples: Float32Array, words: [number, number][]|undefined}>}
 *   DeepInfra gives the samples alone, ElevenLabs the samples with the word times
 */
export async function fetchProviderSection(config, text, signal, audioContext) {
  const { provider } = config;
  const request = buildProviderRequest(provider, config.key, config.voice, config.model, text);
  const answer = await boundedCall(signal, (callSignal) => callAndRead(provider, request, text, callSignal, audioContext));
  // Samples read from a WAV are at 24,000 Hz; a context at another rate could only give its own.
  if (answer.samples && audioContext.sampleRate !== sectionRate) throw new Error(resampleMessage);
  const samples = answer.samples ?? (await decodeAudio(answer.audio, audioContext));
  return provider === 'elevenlabs' ? { samples, words: answer.words } : samples;
}
