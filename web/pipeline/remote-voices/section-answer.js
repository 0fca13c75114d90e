/**
 * A remote voice's answer read as far as script needs to: a 24,000 Hz WAV straight into samples,
 * ElevenLabs' JSON into the MP3's bytes and the word times. Other audio is left as bytes for the
 * engine's decoder. The remote section worker reads answers with it, and the page when no worker
 * runs.
 */
import { wordTimingsFromAlignment } from './alignment-words.js';
import { incompleteMessage, unusableMessage } from './provider-answer.js';
import { firstChannelSamples, readWavLayout } from '../sections/wav-samples.js';

const sectionRate = 24000;

/**
 * @typedef {object} SectionAnswer
 * @property {Float32Array} [samples] the section's samples, when the answer is a 24,000 Hz WAV
 * @property {Uint8Array} [audio] the audio file, when it still needs the engine's decoder
 * @property {[number, number][]} [words] ElevenLabs' word times, when its alignment can be trusted
 */

/**
 * The whole buffer of `bytes`, for what takes a buffer (the decoder, a move to another thread);
 * copied out only when they are a view into a larger one.
 * @param {Uint8Array} bytes
 * @returns {ArrayBuffer}
 */
export function wholeBuffer(bytes) {
  return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer : bytes.slice().buffer;
}

/**
 * The first channel of a whole 24,000 Hz WAV, as the decoder would give it in a 24,000 Hz context
 * without resampling; null for other audio.
 * @param {Uint8Array} bytes
 */
function wavSamples(bytes) {
  const layout = readWavLayout(bytes);
  // The decoder would play a cut WAV as far as it goes; a section must be whole.
  if (layout && !layout.complete) throw new Error(incompleteMessage);
  return layout?.rate === sectionRate ? firstChannelSamples(bytes, layout) : null;
}

/**
 * ElevenLabs' answer: JSON whose `audio_base64` is the MP3 in standard Base64.
 * @param {Uint8Array} body
 */
function elevenLabsAnswer(body) {
  let answer;
  let binary;
  try {
    answer = JSON.parse(new TextDecoder().decode(body));
    if (typeof answer?.audio_base64 !== 'string') throw new TypeError('no audio');
    binary = atob(answer.audio_base64);
  } catch {
    // The engine's words ("Unexpected end of JSON input", "Failed to execute 'atob'…") tell
    // a user nothing: the answer is of no use either way.
    throw new Error(unusableMessage);
  }
  const audio = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) audio[i] = binary.charCodeAt(i);
  return { audio, alignment: answer.alignment };
}

/**
 * Reads the body of a section's answer.
 * @param {string} provider "deepinfra" (a WAV) or "elevenlabs" (JSON with a Base64 MP3)
 * @param {Uint8Array} body
 * @param {string} text the section text sent, for ElevenLabs' word times
 * @returns {SectionAnswer}
 * @throws {Error} with the message for the user, for a WAV cut short or JSON or Base64 that does not read
 */
export function readSectionAnswer(provider, body, text) {
  if (provider !== 'elevenlabs') {
    const samples = wavSamples(body);
    return samples ? { samples } : { audio: body };
  }
  const { audio, alignment } = elevenLabsAnswer(body);
  return { audio, words: wordTimingsFromAlignment(text, alignment) };
}
