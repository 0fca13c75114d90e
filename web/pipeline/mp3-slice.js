/**
 * Decodes a run of MP3 frames with WebCodecs and changes its rate to the sections' 24,000 Hz. A
 * long answer is cut into slices of frames decoded side by side; each slice starts a few frames
 * early, so that the frames it keeps have the bit reservoir and the overlap of the frames before
 * them, and decodes one frame past its end for the resampling filter's reach.
 */
import { resampleRange, resampledLength } from './resample.js';

const sectionRate = 24000;

/**
 * @typedef {object} Mp3Slice
 * @property {Uint8Array} bytes the frames from `first` on, back to back
 * @property {number[]} lengths each frame's length in bytes
 * @property {number} first index of the first frame in the whole stream
 * @property {number} rate the stream's sample rate
 * @property {number} channels
 * @property {number} samplesPerFrame
 * @property {number} [outputFrom] first 24,000 Hz sample to give
 * @property {number} [outputTo] end of the samples to give
 * @property {number} [inputLength] samples of the whole stream; the whole slice is given when it
 *   is missing (a stream decoded as one slice)
 */

/**
 * The first channel of the slice's frames as decoded, or null when the decoder refuses them.
 * Chromium's decoder takes one frame per chunk: a chunk of several frames fails.
 * @param {Mp3Slice} slice
 * @returns {Promise<Float32Array|null>}
 */
async function decodeFrames({ bytes, lengths, first, rate, channels, samplesPerFrame }) {
  if (typeof AudioDecoder === 'undefined') return null;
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
    decoder.configure({ codec: 'mp3', sampleRate: rate, numberOfChannels: channels });
    const frameMicroseconds = (samplesPerFrame / rate) * 1e6;
    let offset = 0;
    lengths.forEach((length, i) => {
      const data = bytes.subarray(offset, offset + length);
      offset += length;
      decoder.decode(new EncodedAudioChunk({ type: 'key', timestamp: Math.round((first + i) * frameMicroseconds), data }));
    });
    await decoder.flush();
  } catch {
    failed = true;
  } finally {
    if (decoder.state !== 'closed') decoder.close();
  }
  if (failed || parts.length === 0) return null;
  const whole = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
  return whole;
}

/**
 * The slice's share of the stream at 24,000 Hz, or null when it cannot be decoded here or decodes
 * to another number of samples than its frames hold (the slices would not line up).
 * @param {Mp3Slice} slice
 * @returns {Promise<Float32Array|null>}
 */
export async function sliceAt24k(slice) {
  const decoded = await decodeFrames(slice);
  if (!decoded) return null;
  const { rate, samplesPerFrame, first, inputLength } = slice;
  if (inputLength === undefined) {
    return rate === sectionRate ? decoded : resampleRange(decoded, 0, decoded.length, rate, sectionRate, 0, resampledLength(decoded.length, rate, sectionRate));
  }
  if (decoded.length !== slice.lengths.length * samplesPerFrame) return null;
  return resampleRange(decoded, first * samplesPerFrame, inputLength, rate, sectionRate, slice.outputFrom, slice.outputTo);
}
