/**
 * Word times from a remote voice's character alignment. Kept apart from the service requests so
 * that the remote section worker, which has no deployment settings, can compute them too.
 */

const whiteSpaceOnly = /^\s+$/;

/**
 * Word times from an ElevenLabs character alignment: one [start, end] per run of non-white-space
 * characters. Any doubt about the alignment gives nothing rather than times that would highlight
 * the wrong words.
 * @param {string} text the section text that was sent
 * @param {{characters?: unknown, character_start_times_seconds?: unknown, character_end_times_seconds?: unknown}|null|undefined} alignment
 * @returns {[number, number][]|undefined}
 */
export function wordTimingsFromAlignment(text, alignment) {
  const characters = alignment?.characters;
  const starts = alignment?.character_start_times_seconds;
  const ends = alignment?.character_end_times_seconds;
  if (!Array.isArray(characters) || characters.join('') !== text) return undefined;
  if (!Array.isArray(starts) || !Array.isArray(ends)) return undefined;
  if (starts.length !== characters.length || ends.length !== characters.length) return undefined;

  const words = [];
  let inWord = false;
  for (let i = 0; i < characters.length; i++) {
    const [start, end] = [starts[i], ends[i]];
    if (!Number.isFinite(start) || !Number.isFinite(end) || start < 0 || end < start) return undefined;
    if (i > 0 && start < starts[i - 1]) return undefined;
    if (whiteSpaceOnly.test(characters[i])) {
      inWord = false;
    } else if (inWord) {
      words[words.length - 1][1] = end;
    } else {
      words.push([start, end]);
      inWord = true;
    }
  }
  return words;
}
