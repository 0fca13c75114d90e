/**
 * Turns a remote voice's answer into 24,000 Hz samples off the page's main thread: a WAV's
 * integers, or ElevenLabs' JSON, Base64 text and MP3 (WebCodecs) with the change of rate. Audio
 * that this worker cannot decode goes back as bytes, for the run's audio context to decode or to
 * refuse.
 *
 * Request: {id, kind: 'wav'|'elevenlabs', body: ArrayBuffer (the answer), text (the section text sent)}.
 * Reply: {id, samples, words} or {id, undecoded: ArrayBuffer, words} or {id, error: {name, message}}.
 */
import { wordTimingsFromAlignment } from './alignment-words.js';
import { base64Bytes } from './base64-bytes.js';
import { mp3Frames } from './mp3-frames.js';
import { incompleteMessage } from './provider-answer.js';
import { resample } from './resample.js';
import { firstChannelSamples, readWavLayout } from './wav-samples.js';

const sectionRate = 24000;

/**
 * The first channel of an MP3 at 24,000 Hz, or null when this engine cannot decode it here.
 * @param {Uint8Array} bytes
 * @returns {Promise<Float32Array|null>}
 */
async function decodeMp3(bytes) {
  const stream = mp3Frames(bytes);
  if (!stream || typeof AudioDecoder === 'undefined') return null;
  const parts = [];
  let failed = false;
  const decoder = new AudioDecoder({
    output: (data) => {
      try {
        const plane = new Float32Array(data.numberOfFrames);
        data.copyTo(plane, { planeIndex: 0, format: 'f32-planar' });
        parts.push(plane);
      } catch {
        failed = true;
      } finally {
        data.close();
      }
    },
    error: () => {
      failed = true;
    },
  });
  try {
    decoder.configure({ codec: 'mp3', sampleRate: stream.rate, numberOfChannels: stream.channels });
    const frameSeconds = stream.samplesPerFrame / stream.rate;
    stream.frames.forEach(({ offset, length }, index) => {
      const data = bytes.subarray(offset, offset + length);
      decoder.decode(new EncodedAudioChunk({ type: 'key', timestamp: Math.round(index * frameSeconds * 1e6), data }));
    });
    await decoder.flush();
  } catch {
    failed = true;
  } finally {
    if (decoder.state !== 'closed') decoder.close();
  }
  if (failed || parts.length === 0) return null;
  const whole = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return stream.rate === sectionRate ? whole : resample(whole, stream.rate, sectionRate);
}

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
  else self.postMessage({ id, undecoded: bytes.buffer, words }, [bytes.buffer]);
}

self.addEventListener('message', async ({ data: { id, kind, body, text } }) => {
  try {
    if (kind === 'wav') {
      const bytes = new Uint8Array(body);
      return reply(id, wavSamples(bytes), bytes);
    }
    const answer = JSON.parse(new TextDecoder().decode(body));
    const words = wordTimingsFromAlignment(text, answer.alignment);
    const bytes = base64Bytes(answer.audio_base64);
    reply(id, await decodeMp3(bytes), bytes, words);
  } catch (error) {
    self.postMessage({ id, error: { name: error?.name ?? 'Error', message: String(error?.message ?? error) } });
  }
});
