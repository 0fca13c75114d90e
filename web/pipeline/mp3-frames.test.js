import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { mp3Frames } from './mp3-frames.js';

// One second of mono 44.1 kHz MP3 at 128 kbit/s, frames only.
const section = new Uint8Array(readFileSync(join(import.meta.dirname, '../../tests/fixtures/provider-audio/section.mp3')));
const plain = mp3Frames(section);
const join2 = (...parts) => {
  const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (bytes.set(part, at), at + part.length), 0);
  return bytes;
};
/** An ID3v2 tag of `size` bytes after its header (the size in 7-bit bytes). */
const id3 = (size) => join2(Uint8Array.of(0x49, 0x44, 0x33, 4, 0, 0, 0, 0, size >> 7, size & 0x7f), new Uint8Array(size));

describe('mp3Frames', () => {
  it('finds every frame of a mono 44.1 kHz stream, back to back', () => {
    expect(plain).toMatchObject({ rate: 44100, channels: 1, samplesPerFrame: 1152 });
    // One second needs about 39 frames of 1152 samples, with the encoder's padding.
    expect(plain.frames.length).toBeGreaterThanOrEqual(39);
    plain.frames.forEach((frame, i) => {
      expect(section[frame.offset]).toBe(0xff);
      if (i > 0) expect(frame.offset).toBe(plain.frames[i - 1].offset + plain.frames[i - 1].length);
    });
    expect(plain.frames.at(-1).offset + plain.frames.at(-1).length).toBe(section.length);
  });

  it('passes over a leading ID3v2 tag, an encoder summary frame and a trailing ID3v1 tag', () => {
    const summary = section.slice(0, plain.frames[0].length);
    summary.set([...'Info'].map((c) => c.charCodeAt(0)), 4 + 17);
    const tagged = join2(id3(300), summary, section, new Uint8Array(128).fill(0x54));
    const found = mp3Frames(tagged);
    expect(found.frames.length).toBe(plain.frames.length);
    expect(found.frames[0].offset).toBe(310 + summary.length);
  });

  it.each([
    ['a WAV file', join2(new TextEncoder().encode('RIFF\0\0\0\0WAVEfmt '), new Uint8Array(64))],
    ['bytes between frames', join2(section.slice(0, plain.frames[3].offset), new Uint8Array(200), section.slice(plain.frames[3].offset))],
    ['a last frame cut short', section.slice(0, section.length - 10)],
    ['nothing', new Uint8Array(0)],
  ])('gives nothing for %s', (_, bytes) => {
    expect(mp3Frames(bytes)).toBeNull();
  });
});
