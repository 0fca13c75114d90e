/** The most characters of a service's own message that a page shows. */
export const serviceMessageLimit = 300;

// Unicode White_Space.
const whiteSpace = /[\t-\r \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+/gu;
// C0 and C1 controls, DEL, and the bidirectional controls (marks, embeddings, overrides,
// isolates): none of them is visible, and the last ones reorder the text that follows them.
const hiddenControls = /[\u0000-\u001F\u007F-\u009F\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/gu;

/**
 * A service's own message made fit for one line of the page: white space and line breaks become
 * single spaces, invisible controls go, and at most `serviceMessageLimit` characters (code points)
 * stay, the last one "…" when it was cut.
 * @param {string} message
 * @returns {string}
 */
export function serviceMessage(message) {
  const flat = message.replace(whiteSpace, ' ').replace(hiddenControls, '').replace(/ {2,}/g, ' ').trim();
  const characters = [];
  for (const character of flat) {
    if (characters.length === serviceMessageLimit) return `${characters.slice(0, -1).join('')}\u2026`;
    characters.push(character);
  }
  return flat;
}
