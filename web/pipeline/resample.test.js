import { describe, expect, it, vi } from 'vitest';
import { firstOutputFrom, inputSpan, outputsBefore, resample, resampleRange } from './resample.js';

const tone = (hz, rate, seconds, amplitude = 0.5) => Float32Array.from({ length: Math.round(rate * seconds) }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / rate));

/** Amplitude of `hz` in the middle of `samples` (away from the ends), by correlation. */
function amplitudeAt(samples, rate, hz) {
  const from = Math.floor(samples.length / 4);
  const to = Math.floor((3 * samples.length) / 4);
  let re = 0;
  let im = 0;
  for (let i = from; i < to; i++) {
    re += samples[i] * Math.cos((2 * Math.PI * hz * i) / rate);
    im += samples[i] * Math.sin((2 * Math.PI * hz * i) / rate);
  }
  return (2 * Math.hypot(re, im)) / (to - from);
}

describe('resample', () => {
  it.each([
    [44100, 24000],
    [48000, 24000],
    [22050, 24000],
  ])('keeps speech frequencies at their level and pitch from %i Hz to %i Hz', (from, to) => {
    const output = resample(tone(1000, from, 1), from, to);
    expect(output.length).toBe(to);
    expect(amplitudeAt(output, to, 1000)).toBeCloseTo(0.5, 2);
    expect(amplitudeAt(output, to, 1100)).toBeLessThan(0.01);
  });

  it('removes what the lower rate cannot hold instead of folding it into the speech band', () => {
    // 15 kHz would fold to 9 kHz at 24,000 Hz.
    const output = resample(tone(15000, 44100, 1), 44100, 24000);
    expect(amplitudeAt(output, 24000, 9000)).toBeLessThan(0.005);
  });

  it('lines the output up with the input in time', () => {
    const input = new Float32Array(44100);
    input[22050] = 1;
    const output = resample(input, 44100, 24000);
    const peak = output.reduce((best, value, i) => (value > output[best] ? i : best), 0);
    expect(peak).toBe(12000);
  });
});

describe('resampleRange', () => {
  let seed = 7;
  const noise = Float32Array.from({ length: 44100 * 2 + 333 }, () => ((seed = (seed * 16807) % 2147483647) / 2147483647) * 2 - 1);
  const whole = resample(noise, 44100, 24000);

  it('gives, as the input arrives frame by frame, exactly the samples of the whole input changed at once', () => {
    const made = new Float32Array(whole.length);
    let done = 0;
    for (let arrived = 1152; done < whole.length; arrived += 1152) {
      const ready = arrived >= noise.length ? whole.length : outputsBefore(arrived, 44100, 24000);
      // Only the samples that have arrived are there to read.
      const known = noise.slice(0, Math.min(arrived, noise.length));
      made.set(resampleRange(known, 0, noise.length, 44100, 24000, done, ready), done);
      done = Math.max(done, ready);
    }
    expect(made).toEqual(whole);
  });

  it('gives, piece by piece, exactly the samples of the whole input changed at once', () => {
    // Pieces cut at arbitrary points, each given only the input its outputs read.
    const cuts = [0, 1152 * 7, 1152 * 40 + 5, 60000, noise.length];
    const parts = cuts.slice(0, -1).map((cut, i) => {
      const [from, to] = [firstOutputFrom(cut, 44100, 24000), i === cuts.length - 2 ? whole.length : firstOutputFrom(cuts[i + 1], 44100, 24000)];
      const [first, last] = inputSpan(from, to, 44100, 24000);
      const pieceStart = Math.max(0, first);
      return resampleRange(noise.slice(pieceStart, Math.min(noise.length, last + 1)), pieceStart, noise.length, 44100, 24000, from, to);
    });
    const joined = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
    parts.reduce((at, part) => (joined.set(part, at), at + part.length), 0);
    expect(joined).toEqual(whole);
  });
});

describe('resampleRange in the vector unit and in plain JavaScript', () => {
  let seed = 11;
  const noiseAt = (length) => Float32Array.from({ length }, () => ((seed = (seed * 16807) % 2147483647) / 2147483647) * 2 - 1);

  /** The module as an engine without WebAssembly vectors has it. */
  async function plainResampler() {
    vi.resetModules();
    vi.doMock('./dot-product-simd.js', () => ({ dotProductsSimd: () => null }));
    const plain = await import('./resample.js');
    vi.doUnmock('./dot-product-simd.js');
    vi.resetModules();
    return plain;
  }

  it('give the same samples within float rounding, at the ends, across rates and for long inputs', async () => {
    const plain = await plainResampler();
    // Each rate change loads its own filter into the unit; the long input makes it grow its memory.
    const cases = [
      [44100, 24000, noiseAt(44100 * 3)],
      [48000, 24000, noiseAt(4801)],
      [44100, 24000, noiseAt(40)],
      [22050, 24000, noiseAt(22050)],
      [44100, 24000, noiseAt(44100 * 40)],
    ];
    for (const [from, to, input] of cases) {
      const vector = resample(input, from, to);
      const scalar = plain.resample(input, from, to);
      expect(vector.length).toBe(scalar.length);
      let largest = 0;
      for (let i = 0; i < vector.length; i++) largest = Math.max(largest, Math.abs(vector[i] - scalar[i]));
      expect(largest, `${from} → ${to}, ${input.length} samples`).toBeLessThan(1e-5);
    }
  });

  it('give a piece that begins or ends near the input’s ends exactly as the whole input gives it', () => {
    const input = noiseAt(30000);
    const whole = resample(input, 44100, 24000);
    for (const [from, to] of [[0, 3], [5, 9], [0, 400], [8, 9000], [whole.length - 20, whole.length], [16000, whole.length - 8]]) {
      const [first, last] = inputSpan(from, to, 44100, 24000);
      const pieceStart = Math.max(0, first);
      const piece = input.slice(pieceStart, Math.min(input.length, last + 1));
      expect(resampleRange(piece, pieceStart, input.length, 44100, 24000, from, to), `[${from}, ${to})`).toEqual(whole.subarray(from, to));
    }
  });
});
