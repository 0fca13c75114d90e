/**
 * Reads the samples of a WAV file directly, without the Web Audio decoder: a remote voice's
 * answer at 24,000 Hz needs no decoding or resampling, only its integers turned into floats.
 */

/** Data chunk size that streaming writers put in when the length is not known yet. */
const unknownLength = 0xffffffff;
const pcm = 1;
const ieeeFloat = 3;
const extensible = 0xfffe;

/** WAV data is little-endian; typed arrays use the machine's order. */
const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

const fourCC = (bytes, offset) => String.fromCharCode(bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]);

/**
 * @typedef {object} WavLayout
 * @property {number} format 1 (integer PCM), 3 (IEEE float) or another format tag
 * @property {number} channels
 * @property {number} rate samples a second
 * @property {number} bits bits per sample
 * @property {number} dataOffset where the samples start
 * @property {number} frames whole frames present in the data chunk
 * @property {boolean} complete false when the data chunk holds fewer bytes than its header
 *   announces: the file was cut short
 */

/**
 * Finds the format and the samples of a RIFF WAVE file. Gives null for anything else (so the
 * caller can hand it to a general decoder).
 * @param {Uint8Array} bytes
 * @returns {WavLayout|null}
 */
export function readWavLayout(bytes) {
  if (bytes.length < 12 || fourCC(bytes, 0) !== 'RIFF' || fourCC(bytes, 8) !== 'WAVE') return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let format = null;
  for (let offset = 12; offset + 8 <= bytes.length; ) {
    const id = fourCC(bytes, offset);
    const size = view.getUint32(offset + 4, true);
    const body = offset + 8;
    if (id === 'fmt ') {
      if (size < 16 || body + size > bytes.length) return null;
      let tag = view.getUint16(body, true);
      // The extensible header names the real format in the first two bytes of its sub-format.
      if (tag === extensible && size >= 40) tag = view.getUint16(body + 24, true);
      format = { format: tag, channels: view.getUint16(body + 2, true), rate: view.getUint32(body + 4, true), bits: view.getUint16(body + 14, true) };
    } else if (id === 'data') {
      if (!format || format.channels < 1 || format.bits < 8) return null;
      const present = bytes.length - body;
      const complete = size === unknownLength || size <= present;
      const length = Math.min(size, present);
      return { ...format, dataOffset: body, frames: Math.floor(length / (format.channels * (format.bits / 8))), complete };
    }
    // Chunks are padded to an even length.
    offset = body + size + (size % 2);
  }
  return null;
}

/**
 * The first channel of a 16-bit integer or 32-bit float WAV as floats in −1…1, scaled as the
 * section WAVs are written so that a stored section reads back to the same samples. Gives null
 * for other sample formats.
 * @param {Uint8Array} bytes
 * @param {WavLayout} layout
 * @returns {Float32Array|null}
 */
export function firstChannelSamples(bytes, layout) {
  const { format, channels, bits, dataOffset, frames } = layout;
  const view = new DataView(bytes.buffer, bytes.byteOffset + dataOffset, frames * channels * (bits / 8));
  const samples = new Float32Array(frames);
  if (format === pcm && bits === 16 && littleEndian && (bytes.byteOffset + dataOffset) % 2 === 0) {
    // The engine's own integers read the samples many times faster than a DataView does.
    const integers = new Int16Array(bytes.buffer, bytes.byteOffset + dataOffset, frames * channels);
    for (let i = 0, at = 0; i < frames; i++, at += channels) {
      const value = integers[at];
      samples[i] = value < 0 ? value / 32768 : value / 32767;
    }
    return samples;
  }
  if (format === pcm && bits === 16) {
    const stride = 2 * channels;
    for (let i = 0; i < frames; i++) {
      const value = view.getInt16(i * stride, true);
      samples[i] = value < 0 ? value / 32768 : value / 32767;
    }
    return samples;
  }
  if (format === ieeeFloat && bits === 32) {
    const stride = 4 * channels;
    for (let i = 0; i < frames; i++) samples[i] = view.getFloat32(i * stride, true);
    return samples;
  }
  return null;
}
