/**
 * Standard Base64 to bytes; fails with the platform's own error when the text does not decode.
 * A long answer's Base64 is read four characters at a time through a table, without the
 * intermediate string of `atob`; text that is not plain padded Base64 (white space, a missing
 * pad, a stray character) is left to `atob`, which decodes or refuses it as the platform does.
 */

const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const pad = 61; // "="
/** Each UTF-16 code's six bits, or 255 for a code outside the alphabet. */
const sixBits = new Uint8Array(65536).fill(255);
for (let i = 0; i < alphabet.length; i++) sixBits[alphabet.charCodeAt(i)] = i;

/** Bytes of plain padded Base64, or null for any other text. */
function tableDecode(text) {
  const length = text.length;
  if (length === 0 || length % 4 !== 0) return null;
  const padding = text.charCodeAt(length - 1) !== pad ? 0 : text.charCodeAt(length - 2) !== pad ? 1 : 2;
  const bytes = new Uint8Array((length / 4) * 3 - padding);
  const full = padding ? length - 4 : length;
  let at = 0;
  for (let i = 0; i < full; i += 4) {
    const a = sixBits[text.charCodeAt(i)];
    const b = sixBits[text.charCodeAt(i + 1)];
    const c = sixBits[text.charCodeAt(i + 2)];
    const d = sixBits[text.charCodeAt(i + 3)];
    if ((a | b | c | d) > 63) return null;
    bytes[at++] = (a << 2) | (b >> 4);
    bytes[at++] = ((b & 15) << 4) | (c >> 2);
    bytes[at++] = ((c & 3) << 6) | d;
  }
  if (padding) {
    // The last group holds one byte (two characters) or two (three); the bits left over are dropped.
    const a = sixBits[text.charCodeAt(full)];
    const b = sixBits[text.charCodeAt(full + 1)];
    const c = padding === 1 ? sixBits[text.charCodeAt(full + 2)] : 0;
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
  const decoded = tableDecode(text);
  if (decoded) return decoded;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
