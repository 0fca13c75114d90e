/**
 * What a provider key can hold. The key travels in a request header, and the engine refuses a
 * header with a character beyond Latin-1, a NUL or a line break without sending anything: such a
 * key would fail every section as if the service were out of reach.
 */

/** The message for a key that no request can carry. */
export const unsendableKeyMessage = 'This API key has characters a key cannot hold. Copy it again from your provider.';

/**
 * A header's value as HTTP defines it for new fields: visible ASCII, spaces and tabs. Latin-1
 * letters would pass the engine, but no service issues keys with them.
 */
const headerValue = /^[\t\x20-\x7e]*$/;

/**
 * Whether a key, as typed, can be sent: its ends are trimmed before it is.
 * @param {string} key
 * @returns {boolean}
 */
export function keyCanBeSent(key) {
  return headerValue.test(String(key ?? '').trim());
}
