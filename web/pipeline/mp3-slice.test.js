import { afterEach, describe, expect, it, vi } from 'vitest';
import { sliceAt24k } from './mp3-slice.js';
import { firstOutputFrom, resample, resampledLength } from './resample.js';

// A stand-in for WebCodecs' MP3 decoder over a made-up stream whose frames are all `frameBytes`
// long: a frame decodes to samples made from its bytes, so a chunk cut at the wrong byte shows.
const frameBytes = 12;
const samplesPerFrame = 1152;
const rate = 44100;

const frameSamples = (frame) => Float32Array.from({ length: samplesPerFrame }, (_, s) => Math.sin((frame[0] * 7 + frame[5] + s) / 37) * 0.5);

function streamOf(frameCount) {
  const bytes = new Uint8Array(frameCount * frameBytes);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 3)) % 251;
  const whole = new Float32Array(frameCount * samplesPerFrame);
  for (let f = 0; f < frameCount; f++) whole.set(frameSamples(bytes.subarray(f * frameBytes)), f * samplesPerFrame);
  return { bytes, whole, frameCount };
}

const audioData = (samples) => ({
  numberOfFrames: samples.length,
  copyTo: (target) => target.set(samples),
  close() {},
});

/**
 * How engines answer a chunk of several frames: "each" gives one output per frame (the
 * application's engine), "joined" one output for the chunk, "refused" a decoding error, and
 * "dropped" nothing at all (both seen in later Chromium versions).
 */
function fakeDecoder(behaviour, trips) {
  return class {
    constructor({ output, error }) {
      Object.assign(this, { output, error, state: 'unconfigured', pending: [] });
    }

    configure() {
      this.state = 'configured';
    }

    decode(chunk) {
      if (this.state !== 'configured') throw new DOMException('closed', 'InvalidStateError');
      trips.count++;
      const frames = Array.from({ length: chunk.data.length / frameBytes }, (_, i) => frameSamples(chunk.data.subarray(i * frameBytes)));
      this.pending.push(() => {
        if (frames.length === 1 || behaviour === 'each') return frames.forEach((samples) => this.output(audioData(samples)));
        if (behaviour === 'joined') {
          const joined = new Float32Array(frames.length * samplesPerFrame);
          frames.forEach((samples, i) => joined.set(samples, i * samplesPerFrame));
          return this.output(audioData(joined));
        }
        if (behaviour === 'refused') {
          this.state = 'closed';
          this.error(new DOMException('Decoding error.', 'EncodingError'));
        }
      });
    }

    async flush() {
      for (const step of this.pending.splice(0)) {
        await null;
        if (this.state === 'closed') throw new DOMException('closed', 'InvalidStateError');
        step();
      }
      if (this.state === 'closed') throw new DOMException('closed', 'InvalidStateError');
    }

    close() {
      this.state = 'closed';
    }
  };
}

function useEngine(behaviour) {
  const trips = { count: 0 };
  vi.stubGlobal('AudioDecoder', fakeDecoder(behaviour, trips));
  vi.stubGlobal('EncodedAudioChunk', class {
    constructor({ data }) {
      this.data = data;
    }
  });
  return trips;
}

/** Frames [from, to) of the stream as the slice decoder is handed them: three frames early, one past. */
function sliceOf({ bytes, frameCount }, from, to) {
  const start = Math.max(0, from - 3);
  const end = Math.min(frameCount, to + 1);
  const inputLength = frameCount * samplesPerFrame;
  return {
    bytes: bytes.slice(start * frameBytes, end * frameBytes),
    lengths: Array(end - start).fill(frameBytes),
    first: start,
    rate,
    channels: 1,
    samplesPerFrame,
    inputLength,
    outputFrom: firstOutputFrom(from * samplesPerFrame, rate, 24000),
    outputTo: to === frameCount ? resampledLength(inputLength, rate, 24000) : firstOutputFrom(to * samplesPerFrame, rate, 24000),
  };
}

afterEach(() => vi.unstubAllGlobals());

describe('sliceAt24k', () => {
  const stream = streamOf(77);
  const reference = resample(stream.whole, rate, 24000);
  const slices = [
    ['the whole stream', 0, 77],
    ['a first slice', 0, 39],
    ['a last slice of an odd count', 39, 77],
    ['one frame in the middle', 40, 41],
    ['one frame at the end', 76, 77],
    ['two frames after fewer than the lead before them', 1, 3],
  ];

  describe.each(['each', 'joined', 'refused', 'dropped'])('when a chunk of several frames is %s', (behaviour) => {
    it.each(slices)('gives exactly the samples of the whole stream resampled: %s', async (_, from, to) => {
      useEngine(behaviour);
      const slice = sliceOf(stream, from, to);
      const samples = await sliceAt24k(slice);
      expect(samples).not.toBeNull();
      expect(Array.from(samples)).toEqual(Array.from(reference.subarray(slice.outputFrom, slice.outputTo)));
    });

    it('decodes a stream that is not cut into slices into the whole resampled stream', async () => {
      useEngine(behaviour);
      const { inputLength: _, outputFrom: __, outputTo: ___, ...whole } = sliceOf(stream, 0, 77);
      expect(Array.from(await sliceAt24k(whole))).toEqual(Array.from(reference));
    });
  });

  it('sends an engine that takes them far fewer chunks than frames', async () => {
    const trips = useEngine('each');
    await sliceAt24k(sliceOf(stream, 0, 77));
    expect(trips.count).toBeLessThan(10);
  });
});
