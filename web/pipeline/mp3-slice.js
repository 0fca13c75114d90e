/**
 * Decodes a run of MP3 frames with WebCodecs and changes its rate to the sections' 24,000 Hz. A
 * long answer is cut into slices of frames decoded side by side; each slice starts a few frames
 * early, so that the frames it keeps have the bit reservoir and the overlap of the frames before
 * them, and decodes one frame past its end for the resampling filter's reach.
 */
import { outputsBefore, resampleRange, resampledLength } from './resample.js';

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
 * Frames sent to the decoder in one chunk. Each chunk is a trip to the engine's media thread and
 * back, so a chunk of many frames decodes several times faster than a chunk per frame; a few
 * dozen frames still let the first ones come out (and be resampled) while the rest decode.
 */
export const framesPerChunk = 32;

/**
 * Decodes the slice's frames, `perChunk` frames to a chunk, handing each decoded piece's first
 * channel to `take` as it comes; false when the decoder refuses them. Some engines refuse a
 * chunk of several frames (Chromium's later versions) while others take it.
 * @param {Mp3Slice} slice
 * @param {number} perChunk
 * @param {(plane: Float32Array) => void} take
 * @returns {Promise<boolean>}
 */
async function decodeFrames({ bytes, lengths, first, rate, channels, samplesPerFrame }, perChunk, take) {
  if (typeof AudioDecoder === 'undefined') return false;
  let failed = false;
  const decoder = new AudioDecoder({
    output: (data) => {
      try {
        const plane = new Float32Array(data.numberOfFrames);
        data.copyTo(plane, { planeIndex: 0, format: 'f32-planar' });
        take(plane);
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
    for (let i = 0; i < lengths.length && !failed; i += perChunk) {
      let length = 0;
      for (let k = i; k < Math.min(lengths.length, i + perChunk); k++) length += lengths[k];
      const data = bytes.subarray(offset, offset + length);
      offset += length;
      decoder.decode(new EncodedAudioChunk({ type: 'key', timestamp: Math.round((first + i) * frameMicroseconds), data }));
    }
    await decoder.flush();
  } catch {
    failed = true;
  } finally {
    if (decoder.state !== 'closed') decoder.close();
  }
  return !failed;
}

/**
 * Decodes with chunks of several frames, and again a frame to a chunk when this engine refuses
 * those or gives back another number of samples: `attempt` starts afresh each time.
 * @template T
 * @param {(perChunk: number) => Promise<T|null>} attempt
 * @returns {Promise<T|null>}
 */
async function groupedOrSingle(attempt) {
  return (await attempt(framesPerChunk)) ?? attempt(1);
}

/** The whole stream as one slice: whatever the decoder gives, changed to 24,000 Hz at the end. */
async function wholeAt24k(slice) {
  const parts = await groupedOrSingle(async (perChunk) => {
    const decoded = [];
    const complete = await decodeFrames(slice, perChunk, (plane) => decoded.push(plane));
    const length = decoded.reduce((sum, part) => sum + part.length, 0);
    // A refused chunk of several frames may leave frames out without an error.
    return complete && length > 0 && (perChunk === 1 || length === slice.lengths.length * slice.samplesPerFrame) ? decoded : null;
  });
  if (!parts) return null;
  const whole = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
  const { rate } = slice;
  return rate === sectionRate ? whole : resampleRange(whole, 0, whole.length, rate, sectionRate, 0, resampledLength(whole.length, rate, sectionRate));
}

/**
 * Output samples resampled at a time as frames come out (about a third of a second): each call
 * has a cost of its own, so a frame at a time would spend more on calls than on samples.
 */
const resampleBatch = 8192;

/**
 * The slice's share of the stream at 24,000 Hz, or null when it cannot be decoded here or decodes
 * to another number of samples than its frames hold (the slices would not line up). The samples
 * are resampled as their frames come out of the decoder, while it decodes the next ones.
 * @param {Mp3Slice} slice
 * @returns {Promise<Float32Array|null>}
 */
export async function sliceAt24k(slice) {
  if (slice.inputLength === undefined) return wholeAt24k(slice);
  return groupedOrSingle((perChunk) => linedUpAt24k(slice, perChunk));
}

/** One attempt at `sliceAt24k` with `perChunk` frames to a chunk. */
async function linedUpAt24k(slice, perChunk) {
  const { rate, samplesPerFrame, first, inputLength, outputFrom, outputTo } = slice;
  const pieceStart = first * samplesPerFrame;
  const decoded = new Float32Array(slice.lengths.length * samplesPerFrame);
  const output = new Float32Array(outputTo - outputFrom);
  let filled = 0;
  let done = outputFrom;
  let misshapen = false;
  const take = (plane) => {
    if (plane.length % samplesPerFrame !== 0 || filled + plane.length > decoded.length) return void (misshapen = true);
    decoded.set(plane, filled);
    filled += plane.length;
    const end = pieceStart + filled;
    const ready = Math.min(outputTo, end >= inputLength ? outputTo : outputsBefore(end, rate, sectionRate));
    if (ready <= done || (ready - done < resampleBatch && filled < decoded.length)) return;
    output.set(resampleRange(decoded, pieceStart, inputLength, rate, sectionRate, done, ready), done - outputFrom);
    done = ready;
  };
  if (!(await decodeFrames(slice, perChunk, take)) || misshapen || filled !== decoded.length || done !== outputTo) return null;
  return output;
}
