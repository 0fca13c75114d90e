/**
 * Standard Base64 to bytes; fails with the platform's own error when the text does not decode.
 * A long answer's Base64 is read four characters at a time through a table, without the
 * intermediate string of `atob`, from the text or straight from the bytes of a body; text that
 * is not plain padded Base64 (white space, a missing pad, a stray character) is left to `atob`,
 * which decodes or refuses it as the platform does.
 */

const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const pad = 61; // "="
/** Each byte's six bits, or 255 for a byte outside the alphabet. */
const sixBits = new Uint8Array(256).fill(255);
for (let i = 0; i < alphabet.length; i++) sixBits[alphabet.charCodeAt(i)] = i;

/**
 * Bytes of plain padded Base64 written in ASCII (as it arrives in a body), or null for anything
 * else: white space, a missing pad, a stray character.
 * @param {Uint8Array} codes
 * @returns {Uint8Array|null}
 */
export function base64BytesOfAscii(codes) {
  const length = codes.length;
  if (length === 0 || length % 4 !== 0) return null;
  const padding = codes[length - 1] !== pad ? 0 : codes[length - 2] !== pad ? 1 : 2;
  const bytes = new Uint8Array((length / 4) * 3 - padding);
  const full = padding ? length - 4 : length;
  let at = 0;
  for (let i = 0; i < full; i += 4) {
    const a = sixBits[codes[i]];
    const b = sixBits[codes[i + 1]];
    const c = sixBits[codes[i + 2]];
    const d = sixBits[codes[i + 3]];
    if ((a | b | c | d) > 63) return null;
    bytes[at++] = (a << 2) | (b >> 4);
    bytes[at++] = ((b & 15) << 4) | (c >> 2);
    bytes[at++] = ((c & 3) << 6) | d;
  }
  if (padding) {
    // The last group holds one byte (two characters) or two (three); the bits left over are dropped.
    const a = sixBits[codes[full]];
    const b = sixBits[codes[full + 1]];
    const c = padding === 1 ? sixBits[codes[full + 2]] : 0;
    if ((a | b | c) > 63) return null;
    bytes[at++] = (a << 2) | (b >> 4);
    if (padding === 1) bytes[at] = ((b & 15) << 4) | (c >> 2);
  }
  return bytes;
}

/**
 * @param {string} text
 * @returns {Uint8Array}
 */
export function base64Bytes(text) {
  // Characters beyond ASCII become bytes outside the alphabet, and so go to `atob` too; what is
  // not text at all fails as reading it as text does.
  const decoded = base64BytesOfAscii(new TextEncoder().encode(text.toString()));
  if (decoded) return decoded;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
