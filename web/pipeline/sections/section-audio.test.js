import { describe, expect, it } from 'vitest';
import { encodeWav, isSectionWav, joinSamples, joinWavs, readyForJoining, sectionsInRun, silentSectionCount, wavDuration } from './section-audio.js';

async function readWav(blob) {
  const view = new DataView(await blob.arrayBuffer());
  const ascii = (offset) => String.fromCharCode(...new Uint8Array(view.buffer, offset, 4));
  const samples = [];
  for (let offset = 44; offset < view.byteLength; offset += 2) samples.push(view.getInt16(offset, true));
  return {
    size: blob.size,
    type: blob.type,
    header: [
      ascii(0), view.getUint32(4, true), ascii(8), ascii(12), view.getUint32(16, true),
      view.getUint16(20, true), view.getUint16(22, true), view.getUint32(24, true), view.getUint32(28, true),
      view.getUint16(32, true), view.getUint16(34, true), ascii(36), view.getUint32(40, true),
    ],
    samples,
  };
}

const sectionHeader = (dataSize, rate = 24000) =>
  ['RIFF', 36 + dataSize, 'WAVE', 'fmt ', 16, 1, 1, rate, rate * 2, 2, 16, 'data', dataSize];

describe('encodeWav', () => {
  it.each([
    [0, 44],
    [1, 46],
    [24000, 48044],
  ])('writes the 44-byte header for %i samples', async (count, size) => {
    const wav = await readWav(encodeWav(new Float32Array(count)));
    expect(wav.size).toBe(size);
    expect(wav.type).toBe('audio/wav');
    expect(wav.header).toEqual(sectionHeader(2 * count));
  });

  it('writes the given rate into the sample rate and byte rate only', async () => {
    expect((await readWav(encodeWav([0, 0], 16000))).header).toEqual(sectionHeader(4, 16000));
  });

  it('clamps, scales each sign to its end of the range and truncates toward zero', async () => {
    const cases = [
      [1.5, 32767], [-2, -32768], [NaN, 0], [0.5, 16383], [-0.5, -16384], [0.25, 8191], [-0.25, -8192],
      [1, 32767], [-1, -32768], [Infinity, 32767], [-Infinity, -32768], [0, 0], [-0, 0],
      [1 / 32767, 1], [0.99 / 32767, 0], [-1 / 32768, -1], [-0.99 / 32768, 0], [0.7, 22936], [-0.7, -22937],
    ];
    const { samples } = await readWav(encodeWav(cases.map(([sample]) => sample)));
    expect(samples).toEqual(cases.map(([, value]) => value));
  });

  it('takes 32-bit float samples as the voices deliver them', async () => {
    const { samples } = await readWav(encodeWav(new Float32Array([0.5, -0.5, 1.5, NaN])));
    expect(samples).toEqual([16383, -16384, 32767, 0]);
  });
});

describe('joinWavs', () => {
  it('yields an empty WAV for no sections', async () => {
    const wav = await readWav(await joinWavs([]));
    expect([wav.size, wav.type, wav.header]).toEqual([44, 'audio/wav', sectionHeader(0)]);
  });

  it('writes a header for the summed data and appends the samples in order', async () => {
    const first = Array.from({ length: 24000 }, (_, i) => (i % 200) / 200);
    const second = Array.from({ length: 12000 }, (_, i) => -(i % 100) / 100);
    const expected = [...(await readWav(encodeWav(first))).samples, ...(await readWav(encodeWav(second))).samples];
    // The second input's header says 16,000 Hz: inputs' headers are not read.
    const wav = await readWav(await joinWavs([encodeWav(first), encodeWav(second, 16000)]));
    expect(wav.size).toBe(72044);
    expect(wav.header).toEqual(sectionHeader(72000));
    expect(wav.samples).toEqual(expected);
  });

  it('gives back a lone section made at the sections\' rate as it is, and rewrites any other', async () => {
    const section = encodeWav(new Float32Array([0.5, -0.5]));
    expect(await joinWavs([section])).toBe(section);
    const other = encodeWav(new Float32Array([0.5, -0.5]), 16000);
    const joined = await joinWavs([other]);
    expect(joined).not.toBe(other);
    expect((await readWav(joined)).header).toEqual(sectionHeader(4));
    const stored = new Blob([await section.arrayBuffer()], { type: 'audio/wav' });
    expect(await readWav(await joinWavs([stored]))).toEqual(await readWav(section));
  });

  it('joins sections standing in for a run joined elsewhere with sections of its own, after readying or not', async () => {
    const wavs = [1, 2, 3, 4, 5].map((value) => encodeWav(Array(3 + value).fill(value / 10)));
    const expected = (await Promise.all(wavs.map(async (wav) => (await readWav(wav)).samples))).flat();
    const inRun = sectionsInRun(joinSamples(wavs.slice(1, 4)), wavs.slice(1, 4).map((wav) => wav.size));
    const sections = [wavs[0], ...inRun, wavs[4]];
    const direct = await readWav(await joinWavs(sections));
    expect(await readyForJoining(sections)).toBe(true);
    const readied = await readWav(await joinWavs(sections));
    for (const wav of [direct, readied]) {
      expect(wav.header).toEqual(sectionHeader(2 * expected.length));
      expect(wav.samples).toEqual(expected);
    }
  });
});

describe('joinWavs with the first sections left silent', () => {
  const wavs = [1, 2, 3, 4, 5].map((value) => encodeWav(Array(3 + value).fill(value / 10)));
  const inRun = sectionsInRun(joinSamples(wavs.slice(1, 4)), wavs.slice(1, 4).map((wav) => wav.size));
  const sections = [wavs[0], ...inRun, wavs[4]];

  it.each([
    [0, 0],
    [1, 1],
    // Sections 1 to 3 join only as a whole run: silent up to its start.
    [2, 1],
    [3, 1],
    [4, 4],
    [9, 5],
  ])('section %i heard: %i left silent', (wanted, silent) => {
    expect(silentSectionCount(sections, wanted)).toBe(silent);
  });

  it('keeps every section in its place and its length, with silence for those left out', async () => {
    const samples = await Promise.all(wavs.map(async (wav) => (await readWav(wav)).samples));
    const joined = await readWav(await joinWavs(sections, { silent: 4 }));
    expect(joined.header).toEqual(sectionHeader(2 * samples.flat().length));
    expect(joined.samples).toEqual([...samples.slice(0, 4).flat().map(() => 0), ...samples[4]]);
  });
});

describe('isSectionWav', () => {
  const riff = (form) => new Blob(['RIFF', new Uint8Array(4), form, new Uint8Array(40)]);
  it.each([
    ['a section WAV', encodeWav(new Float32Array(10)), true],
    ['an empty section WAV', encodeWav(new Float32Array(0)), true],
    ['another RIFF form', riff('AVI '), false],
    ['MP3 bytes', new Blob([new Uint8Array([0x49, 0x44, 0x33, 4, 0, 0, ...new Array(60).fill(0)])]), false],
    ['text', new Blob(['Not audio at all, only some words about audio.']), false],
    ['a WAV cut inside its header', encodeWav(new Float32Array(10)).slice(0, 43), false],
    ['no Blob', new ArrayBuffer(64), false],
    ['nothing', undefined, false],
  ])('%s → %s', async (_, blob, expected) => {
    expect(await isSectionWav(blob)).toBe(expected);
  });

  it('is false for a Blob whose bytes cannot be read', async () => {
    const unreadable = encodeWav(new Float32Array(10));
    unreadable.slice = () => ({ arrayBuffer: () => Promise.reject(new DOMException('gone', 'NotReadableError')) });
    expect(await isSectionWav(unreadable)).toBe(false);
  });
});

describe('wavDuration', () => {
  it.each([
    [0, 0],
    [24000, 1],
    [36000, 1.5],
  ])('of %i samples is %d s', (count, seconds) => {
    expect(wavDuration(encodeWav(new Float32Array(count)))).toBe(seconds);
  });
});
