/**
 * Splits an MP3 file into its frames, so that a frame-by-frame decoder (WebCodecs) can take them
 * one chunk each. Only MPEG audio layer III with a fixed bit rate per frame is understood; anything
 * else gives null and is left to a general decoder.
 */

/** kbit/s by bit-rate index: MPEG-1 layer III, then MPEG-2 and 2.5 layer III. */
const bitRates = {
  mpeg1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
  mpeg2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
};
/** Hz by sample-rate index, per version bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5). */
const sampleRates = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] };

/**
 * @typedef {object} Mp3Frame
 * @property {number} offset where the frame starts in the file
 * @property {number} length bytes, header included
 */

/**
 * The frame whose header starts at `offset`, or null when none does.
 * @param {Uint8Array} bytes
 * @param {number} offset
 */
function frameAt(bytes, offset) {
  if (offset + 4 > bytes.length || bytes[offset] !== 0xff || (bytes[offset + 1] & 0xe0) !== 0xe0) return null;
  const version = (bytes[offset + 1] >> 3) & 3;
  const layer = (bytes[offset + 1] >> 1) & 3;
  const bitRateIndex = bytes[offset + 2] >> 4;
  const rateIndex = (bytes[offset + 2] >> 2) & 3;
  // Layer III only; free-format (0) and invalid (15) bit rates and the reserved rate have no length.
  if (version === 1 || layer !== 1 || bitRateIndex === 0 || bitRateIndex === 15 || rateIndex === 3) return null;
  const rate = sampleRates[version][rateIndex];
  const mpeg1 = version === 3;
  const kbps = (mpeg1 ? bitRates.mpeg1 : bitRates.mpeg2)[bitRateIndex];
  const padding = (bytes[offset + 2] >> 1) & 1;
  const length = Math.floor(((mpeg1 ? 144000 : 72000) * kbps) / rate) + padding;
  const channels = bytes[offset + 3] >> 6 === 3 ? 1 : 2;
  return { offset, length, rate, channels, samples: mpeg1 ? 1152 : 576, mpeg1 };
}

/** Bytes of an ID3v2 tag at the start of the file (its size is stored in 7-bit bytes). */
function id3Length(bytes) {
  if (bytes.length < 10 || bytes[0] !== 0x49 || bytes[1] !== 0x44 || bytes[2] !== 0x33) return 0;
  const size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
  return 10 + size + (bytes[5] & 0x10 ? 10 : 0);
}

/**
 * Whether a frame only carries the encoder's "Xing"/"Info" summary: it decodes to silence that a
 * general decoder leaves out, so it is left out here too.
 */
function isSummaryFrame(bytes, frame) {
  const sideInfo = frame.mpeg1 ? (frame.channels === 1 ? 17 : 32) : frame.channels === 1 ? 9 : 17;
  const at = frame.offset + 4 + sideInfo;
  const tag = String.fromCharCode(...bytes.subarray(at, at + 4));
  return tag === 'Xing' || tag === 'Info';
}

/**
 * The audio frames of an MP3 file, in order, with the stream's rate and channel count. A file
 * with no frame, frames of differing rates or channel counts, or bytes between frames other than
 * a trailing tag gives null.
 * @param {Uint8Array} bytes
 * @returns {{rate: number, channels: number, samplesPerFrame: number, frames: Mp3Frame[]}|null}
 */
export function mp3Frames(bytes) {
  const frames = [];
  let first = null;
  let offset = id3Length(bytes);
  while (offset < bytes.length) {
    const frame = frameAt(bytes, offset);
    if (!frame) {
      // A trailing ID3v1 tag ("TAG") may follow the last frame.
      if (frames.length && bytes.length - offset <= 128) break;
      return null;
    }
    if (offset + frame.length > bytes.length) return null;
    first ??= frame;
    if (frame.rate !== first.rate || frame.channels !== first.channels) return null;
    if (!(frame === first && isSummaryFrame(bytes, frame))) frames.push({ offset, length: frame.length });
    offset += frame.length;
  }
  return frames.length ? { rate: first.rate, channels: first.channels, samplesPerFrame: first.samples, frames } : null;
}
