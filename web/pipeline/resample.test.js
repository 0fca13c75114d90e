import { describe, expect, it } from 'vitest';
import { resample } from './resample.js';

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
