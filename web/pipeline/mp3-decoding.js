/**
 * An MP3 answer at 24,000 Hz, decoded by a few slice workers side by side: WebCodecs decodes a
 * stream's chunks one after another, each a trip to the engine's media thread, so slices of the
 * frames decode and resample in parallel. The workers are started with the first answer and kept.
 */
import { mp3Frames } from './mp3-frames.js';
import { firstOutputFrom, resampledLength } from './resample.js';
import { sliceAt24k } from './mp3-slice.js';

const sectionRate = 24000;
/** Frames a slice decodes before its own for the bit reservoir (up to 511 bytes back) and the overlap. */
const leadFrames = 3;
/** Slices shorter than this (about 1.5 s) cost more in starting up than they save. */
const shortestSlice = 64;
/** More slices than this gained nothing in the measurements: the decoders then wait on each other. */
const mostSlices = 4;

/**
 * @typedef {object} SliceWorkers
 * @property {Worker[]} workers
 * @property {Map<number, (samples: Float32Array|null) => void>} calls
 * @property {number} nextId
 */

/** @type {SliceWorkers|null} */
let pool = null;

/** One slice worker per core beside this thread's, up to the most slices that pay. */
const workerCount = () => Math.min(mostSlices, Math.max(1, (self.navigator?.hardwareConcurrency ?? 2) - 1));

function sliceWorkers() {
  if (pool) return pool;
  const count = workerCount();
  const started = { workers: [], calls: new Map(), nextId: 1 };
  for (let i = 0; i < count; i++) {
    const worker = new Worker(new URL('./mp3-slice.worker.js', import.meta.url), { type: 'module' });
    worker.addEventListener('message', ({ data }) => {
      const call = started.calls.get(data.id);
      started.calls.delete(data.id);
      call?.(data.samples);
    });
    // A slice worker that cannot run gives no samples: the answer is decoded here instead.
    worker.addEventListener('error', () => {
      if (pool === started) pool = null;
      for (const call of started.calls.values()) call(null);
      started.calls.clear();
    });
    started.workers.push(worker);
  }
  pool = started;
  return pool;
}

/**
 * Starts the slice workers while the service is still answering, so that the first answer of a
 * run does not wait for them to load.
 */
export function startSliceWorkers() {
  if (typeof Worker === 'function' && typeof AudioDecoder !== 'undefined') sliceWorkers();
}

function decodeInWorker(workers, worker, slice) {
  const id = workers.nextId++;
  return new Promise((resolve) => {
    workers.calls.set(id, resolve);
    worker.postMessage({ id, slice }, [slice.bytes.buffer]);
  });
}

/** The frames [from, to) of the stream as one slice's bytes and lengths. */
function framesOf(bytes, stream, from, to) {
  const frames = stream.frames.slice(from, to);
  const start = frames[0].offset;
  const end = frames.at(-1).offset + frames.at(-1).length;
  return {
    bytes: bytes.slice(start, end),
    lengths: frames.map((frame) => frame.length),
    first: from,
    rate: stream.rate,
    channels: stream.channels,
    samplesPerFrame: stream.samplesPerFrame,
  };
}

/**
 * Decodes an MP3 in `count` slices side by side, in the slice workers; null when it is not an MP3
 * that can be split or any slice fails or does not line up.
 * @param {Uint8Array} bytes
 * @param {number} count slices
 * @returns {Promise<Float32Array|null>}
 */
export async function decodeMp3InSlices(bytes, count) {
  const stream = mp3Frames(bytes);
  if (!stream || stream.rate === sectionRate) return null;
  const workers = sliceWorkers();
  const frameCount = stream.frames.length;
  const inputLength = frameCount * stream.samplesPerFrame;
  const bounds = Array.from({ length: count + 1 }, (_, i) => Math.round((i * frameCount) / count));
  const outputBounds = bounds.map((frame, i) =>
    i === count ? resampledLength(inputLength, stream.rate, sectionRate) : firstOutputFrom(frame * stream.samplesPerFrame, stream.rate, sectionRate),
  );
  const slices = Promise.all(
    bounds.slice(0, -1).map((from, i) => {
      const slice = framesOf(bytes, stream, Math.max(0, from - leadFrames), Math.min(frameCount, bounds[i + 1] + 1));
      Object.assign(slice, { inputLength, outputFrom: outputBounds[i], outputTo: outputBounds[i + 1] });
      return decodeInWorker(workers, workers.workers[i % workers.workers.length], slice);
    }),
  );
  // The system hands a new array's memory over page by page at its first write; written once while
  // the slices decode, it takes their samples at copying speed.
  const whole = new Float32Array(outputBounds[count]).fill(0);
  const pieces = await slices;
  if (pieces.some((piece) => !piece)) return null;
  pieces.forEach((piece, i) => whole.set(piece, outputBounds[i]));
  return whole;
}

/**
 * The first channel of an MP3 at 24,000 Hz, or null when this engine cannot decode it here.
 * @param {Uint8Array} bytes
 * @returns {Promise<Float32Array|null>}
 */
export async function decodeMp3(bytes) {
  const stream = mp3Frames(bytes);
  if (!stream || typeof AudioDecoder === 'undefined') return null;
  // An MP3 already at 24,000 Hz needs no resampling, and so no slices to line up.
  const count = stream.rate === sectionRate || typeof Worker !== 'function' ? 1 : Math.min(workerCount(), Math.floor(stream.frames.length / shortestSlice));
  if (count > 1) {
    const samples = await decodeMp3InSlices(bytes, count);
    if (samples) return samples;
  }
  // One slice, decoded here, takes whatever the decoder gives.
  return sliceAt24k(framesOf(bytes, stream, 0, stream.frames.length));
}
