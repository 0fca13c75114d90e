import { describe, expect, it } from 'vitest';
import { encodeWav } from './section-audio.js';
import { firstChannelSamples, readWavLayout } from './wav-samples.js';

/**
 * A WAV of the given format from frames of channel values, with optional chunks before the
 * data and a data size that may differ from what follows it.
 */
function wav({ tag = 1, bits = 16, rate = 24000, frames, extensible = false, before = [], announced, cutTo }) {
  const channels = frames[0].length;
  const bytesPer = bits / 8;
  const data = new DataView(new ArrayBuffer(frames.length * channels * bytesPer));
  frames.flat().forEach((value, i) => (bits === 16 ? data.setInt16(i * 2, value, true) : data.setFloat32(i * 4, value, true)));
  const fmt = new DataView(new ArrayBuffer(extensible ? 40 : 16));
  fmt.setUint16(0, extensible ? 0xfffe : tag, true);
  fmt.setUint16(2, channels, true);
  fmt.setUint32(4, rate, true);
  fmt.setUint32(8, rate * channels * bytesPer, true);
  fmt.setUint16(12, channels * bytesPer, true);
  fmt.setUint16(14, bits, true);
  if (extensible) fmt.setUint16(24, tag, true);
  const chunk = (id, body, size = body.byteLength) => {
    const head = new DataView(new ArrayBuffer(8));
    [...id].forEach((c, i) => head.setUint8(i, c.charCodeAt(0)));
    head.setUint32(4, size, true);
    return [new Uint8Array(head.buffer), new Uint8Array(body.buffer ?? body), new Uint8Array(body.byteLength % 2)];
  };
  const parts = [
    new TextEncoder().encode('RIFF\0\0\0\0WAVE'),
    ...chunk('fmt ', fmt),
    ...before.flatMap(([id, text]) => chunk(id, new TextEncoder().encode(text))),
    ...chunk('data', data, announced ?? data.byteLength),
  ];
  const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((offset, part) => (bytes.set(part, offset), offset + part.length), 0);
  return cutTo === undefined ? bytes : bytes.subarray(0, cutTo);
}

const read = (bytes) => {
  const layout = readWavLayout(bytes);
  const samples = layout && firstChannelSamples(bytes, layout);
  return { layout, samples: samples && [...samples] };
};

describe('reading a WAV answer directly', () => {
  it.each([
    ['16-bit mono', { frames: [[0], [32767], [-32768], [16384]] }, [0, 1, -1, 16384 / 32767]],
    ['16-bit stereo, first channel only', { frames: [[100, -5], [-100, 7]] }, [100 / 32767, -100 / 32768]],
    ['32-bit float', { tag: 3, bits: 32, frames: [[0.5], [-0.25]] }, [0.5, -0.25]],
    ['the extensible header naming 16-bit PCM', { extensible: true, frames: [[-16384]] }, [-0.5]],
    ['a list chunk of odd length before the data', { before: [['LIST', 'abc']], frames: [[32767]] }, [1]],
    ['a streamed data size', { frames: [[32767], [0]], announced: 0xffffffff }, [1, 0]],
  ])('%s', (_, options, expected) => {
    const { layout, samples } = read(wav(options));
    expect(layout.complete).toBe(true);
    expect(samples.map((value) => Number(value.toFixed(6)))).toEqual(expected.map((value) => Number(value.toFixed(6))));
  });

  it('reads back what the section encoder writes', () => {
    const source = Float32Array.from([0, 0.5, -0.5, 1, -1]);
    return encodeWav(source)
      .arrayBuffer()
      .then((buffer) => {
        const { samples } = read(new Uint8Array(buffer));
        samples.forEach((value, i) => expect(value).toBeCloseTo(source[i], 4));
      });
  });

  it('marks a data chunk shorter than its header announces as incomplete, down to its whole frames', () => {
    const bytes = wav({ frames: [[1], [2], [3], [4]], cutTo: 44 + 5 });
    expect(read(bytes)).toMatchObject({ layout: { complete: false, frames: 2 } });
  });

  it.each([
    ['text that is not a WAV', new TextEncoder().encode('<html>gateway</html>')],
    ['a RIFF file of another kind', new TextEncoder().encode('RIFF\0\0\0\0AVI LIST')],
    ['a WAV without a data chunk', wav({ frames: [[1]] }).subarray(0, 36)],
  ])('gives no layout for %s', (_, bytes) => {
    expect(readWavLayout(bytes)).toBeNull();
  });

  it.each([
    ['8-bit', { bits: 8 }],
    ['a compressed format', { tag: 2 }],
  ])('leaves %s to the general decoder', (_, { bits = 16, tag = 1 }) => {
    const bytes = wav({ frames: [[0], [0]] });
    const view = new DataView(bytes.buffer);
    view.setUint16(20, tag, true);
    view.setUint16(34, bits, true);
    const layout = readWavLayout(bytes);
    expect(layout.complete).toBe(true);
    expect(firstChannelSamples(bytes, layout)).toBeNull();
  });
});
