/**
 * Changes the sample rate of mono audio with a windowed-sinc filter, so that audio at another
 * rate becomes the sections' 24,000 Hz without the aliasing of plain interpolation.
 */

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

/**
 * @param {Float32Array} input samples at `fromRate`
 * @param {number} fromRate Hz
 * @param {number} toRate Hz
 * @returns {Float32Array} the same sound at `toRate`, round(length × toRate / fromRate) samples
 */
export function resample(input, fromRate, toRate) {
  if (fromRate === toRate) return input.slice();
  const divisor = gcd(fromRate, toRate);
  const up = toRate / divisor;
  const down = fromRate / divisor;
  const width = Math.ceil((zeroCrossings * fromRate) / (passShare * Math.min(fromRate, toRate)));
  const taps = phaseTaps(fromRate, toRate, up, down, width);
  const length = Math.round((input.length * toRate) / fromRate);
  const output = new Float32Array(length);
  const span = 2 * width;
  const last = input.length - 1;
  for (let n = 0; n < length; n++) {
    const position = n * down;
    const index = Math.floor(position / up);
    const phase = position - index * up;
    const base = phase * span;
    const start = index - width + 1;
    let sum = 0;
    if (start >= 0 && start + span - 1 <= last) {
      for (let k = 0; k < span; k++) sum += taps[base + k] * input[start + k];
    } else {
      // Near the ends the signal is taken as silence beyond its samples.
      for (let k = 0; k < span; k++) {
        const at = start + k;
        if (at >= 0 && at <= last) sum += taps[base + k] * input[at];
      }
    }
    output[n] = sum;
  }
  return output;
}
