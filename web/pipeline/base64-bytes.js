/**
 * Standard Base64 to bytes; fails with the platform's own error when the text does not decode.
 * @param {string} text
 * @returns {Uint8Array}
 */
export function base64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
