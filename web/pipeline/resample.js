/**
 * Changes the sample rate of mono audio with a windowed-sinc filter, so that audio at another
 * rate becomes the sections' 24,000 Hz without the aliasing of plain interpolation. The dot
 * products go to the engine's vector unit where it has one.
 */
import { dotProductsSimd } from './dot-product-simd.js';

/** Zero crossings of the sinc on each side of a tap's centre: the filter's length and sharpness. */
const zeroCrossings = 8;
/** The pass band ends a little below the lower rate's Nyquist frequency, to leave room for the roll-off. */
const passShare = 0.94;

const gcd = (a, b) => (b === 0 ? a : gcd(b, a % b));

/** Blackman window over −1…1. */
const blackman = (x) => 0.42 + 0.5 * Math.cos(Math.PI * x) + 0.08 * Math.cos(2 * Math.PI * x);

/**
 * The filter's taps for every phase between two input samples: a rational rate change repeats
 * `up` phases, so each output sample is one short dot product.
 */
function phaseTaps(fromRate, toRate, up, down, width) {
  const cutoff = (passShare * Math.min(fromRate, toRate)) / (2 * fromRate);
  const taps = new Float32Array(up * 2 * width);
  for (let phase = 0; phase < up; phase++) {
    const fraction = phase / up;
    let sum = 0;
    for (let k = 0; k < 2 * width; k++) {
      const x = k - width + 1 - fraction;
      const edge = x / width;
      const value = Math.abs(edge) >= 1 ? 0 : (x === 0 ? 2 * cutoff : Math.sin(2 * Math.PI * cutoff * x) / (Math.PI * x)) * blackman(edge);
      taps[phase * 2 * width + k] = value;
      sum += value;
    }
    // Each phase passes a constant signal unchanged.
    for (let k = 0; k < 2 * width; k++) taps[phase * 2 * width + k] /= sum;
  }
  return taps;
}

/** The filter of each rate change, made once: every section of a run changes the same rates. */
const filters = new Map();

function filterFor(fromRate, toRate) {
  const key = `${fromRate}>${toRate}`;
  let filter = filters.get(key);
  if (!filter) {
    const divisor = gcd(fromRate, toRate);
    const up = toRate / divisor;
    const down = fromRate / divisor;
    const width = Math.ceil((zeroCrossings * fromRate) / (passShare * Math.min(fromRate, toRate)));
    filter = { up, down, width, taps: phaseTaps(fromRate, toRate, up, down, width) };
    filters.set(key, filter);
  }
  return filter;
}

/**
 * How many samples a whole input of `inputLength` samples gives at the new rate.
 * @param {number} inputLength
 * @param {number} fromRate
 * @param {number} toRate
 */
export const resampledLength = (inputLength, fromRate, toRate) => Math.round((inputLength * toRate) / fromRate);

/**
 * The first output sample whose filter is centred at or after input sample `at`: where the output
 * of a piece of input that starts at `at` begins.
 * @param {number} at input sample
 * @param {number} fromRate
 * @param {number} toRate
 */
export function firstOutputFrom(at, fromRate, toRate) {
  const { up, down } = filterFor(fromRate, toRate);
  return Math.ceil((at * up) / down);
}

/**
 * The input samples that the output samples [outputFrom, outputTo) are made from.
 * @returns {[number, number]} first and last input sample read (they may lie beyond the input)
 */
export function inputSpan(outputFrom, outputTo, fromRate, toRate) {
  const { up, down, width } = filterFor(fromRate, toRate);
  return [Math.floor((outputFrom * down) / up) - width + 1, Math.floor(((outputTo - 1) * down) / up) + width];
}

/**
 * How many output samples can be made from the input samples before `inputEnd` alone: those
 * whose filter reaches no further.
 * @param {number} inputEnd
 * @param {number} fromRate
 * @param {number} toRate
 */
export function outputsBefore(inputEnd, fromRate, toRate) {
  const { up, down, width } = filterFor(fromRate, toRate);
  return Math.max(0, Math.ceil(((inputEnd - width) * up) / down));
}

/**
 * Output samples [from, to) into `output` from index `from − base`, one dot product at a time.
 * @param {Float32Array} output
 * @param {number} base the output sample at output[0]
 */
function scalarOutputs(output, base, piece, pieceStart, inputLength, filter, from, to) {
  const { up, down, width, taps } = filter;
  const span = 2 * width;
  const last = inputLength - 1;
  // The input sample under output sample n and the filter phase between it and the next, stepped
  // along rather than divided out for every sample.
  let index = Math.floor((from * down) / up);
  let phase = from * down - index * up;
  for (let n = from; n < to; n++) {
    const start = index - width + 1;
    const first = phase * span;
    let local = start - pieceStart;
    let sum = 0;
    if (start >= 0 && start + span - 1 <= last && span % 4 === 0) {
      // Four running sums: each multiply-add does not wait for the one before it.
      let a = 0;
      let b = 0;
      let c = 0;
      let d = 0;
      for (let k = first, end = first + span; k < end; k += 4, local += 4) {
        a += taps[k] * piece[local];
        b += taps[k + 1] * piece[local + 1];
        c += taps[k + 2] * piece[local + 2];
        d += taps[k + 3] * piece[local + 3];
      }
      sum = a + b + c + d;
    } else {
      // Near the ends the signal is taken as silence beyond its samples.
      for (let k = 0; k < span; k++) {
        const at = start + k;
        if (at >= 0 && at <= last) sum += taps[first + k] * piece[local + k];
      }
    }
    output[n - base] = sum;
    phase += down;
    while (phase >= up) {
      phase -= up;
      index++;
    }
  }
}

/** The engine's vector unit for the dot products, made once; null where it has none. */
let vectors;

const pageBytes = 65536;
const align16 = (bytes) => Math.ceil(bytes / 16) * 16;

/**
 * Output samples [from, to), all of whose taps fall on the input, into `output` from index
 * `from − base`, four products at a time in the vector unit.
 */
function vectorOutputs(unit, output, base, piece, pieceStart, filter, from, to) {
  const { up, down, width, taps } = filter;
  const span = 2 * width;
  const index = Math.floor((from * down) / up);
  const start = index - width + 1;
  const inputCount = Math.floor(((to - 1) * down) / up) + width - start + 1;
  const tapsAt = 0;
  const inputAt = align16(taps.byteLength);
  const outputAt = align16(inputAt + inputCount * 4);
  const needed = outputAt + (to - from) * 4;
  if (unit.memory.buffer.byteLength < needed) unit.memory.grow(Math.ceil((needed - unit.memory.buffer.byteLength) / pageBytes));
  const memory = unit.memory.buffer;
  if (unit.loaded !== taps) {
    new Float32Array(memory, tapsAt, taps.length).set(taps);
    unit.loaded = taps;
  }
  new Float32Array(memory, inputAt, inputCount).set(piece.subarray(start - pieceStart, start - pieceStart + inputCount));
  unit.run(outputAt, to - from, inputAt, from * down - index * up, up, down, tapsAt, span / 4);
  output.set(new Float32Array(memory, outputAt, to - from), from - base);
}

/**
 * Output samples [outputFrom, outputTo) of a whole input of `inputLength` samples, from a piece
 * of it that starts at input sample `pieceStart` and holds at least `inputSpan` of them. Pieces
 * of one input give exactly the samples of the whole input resampled at once, so that parts of a
 * long sound can be changed side by side.
 * @param {Float32Array} piece input samples from `pieceStart`
 * @param {number} pieceStart
 * @param {number} inputLength the whole input's length; beyond it the sound is silence
 * @param {number} fromRate Hz
 * @param {number} toRate Hz
 * @param {number} outputFrom
 * @param {number} outputTo
 * @returns {Float32Array}
 */
export function resampleRange(piece, pieceStart, inputLength, fromRate, toRate, outputFrom, outputTo) {
  const filter = filterFor(fromRate, toRate);
  const { up, down, width } = filter;
  const output = new Float32Array(outputTo - outputFrom);
  // The outputs whose taps all fall on the input are [inner, outer); those before and after
  // reach past its ends. Which way a sample is made depends on its place in the whole input
  // alone, so pieces still give the whole input's samples.
  const inner = Math.min(outputTo, Math.max(outputFrom, Math.ceil(((width - 1) * up) / down)));
  const outer = Math.min(outputTo, Math.max(inner, Math.ceil(((inputLength - width) * up) / down)));
  if (vectors === undefined) vectors = dotProductsSimd();
  if (!vectors || (2 * width) % 4 !== 0 || outer <= inner) {
    scalarOutputs(output, outputFrom, piece, pieceStart, inputLength, filter, outputFrom, outputTo);
    return output;
  }
  scalarOutputs(output, outputFrom, piece, pieceStart, inputLength, filter, outputFrom, inner);
  vectorOutputs(vectors, output, outputFrom, piece, pieceStart, filter, inner, outer);
  scalarOutputs(output, outputFrom, piece, pieceStart, inputLength, filter, outer, outputTo);
  return output;
}

/**
 * @param {Float32Array} input samples at `fromRate`
 * @param {number} fromRate Hz
 * @param {number} toRate Hz
 * @returns {Float32Array} the same sound at `toRate`, round(length × toRate / fromRate) samples
 */
export function resample(input, fromRate, toRate) {
  if (fromRate === toRate) return input.slice();
  return resampleRange(input, 0, input.length, fromRate, toRate, 0, resampledLength(input.length, fromRate, toRate));
}
