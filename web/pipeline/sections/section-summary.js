import { wavDuration } from './section-audio.js';

/**
 * @typedef {object} SectionSummary
 * @property {number} completed sections stored without a gap from index 0
 * @property {number} savedCount sections stored in all
 * @property {number} duration seconds of the `completed` sections
 */

/**
 * The WAVs of the sections that can be played from the start: sorted by
 * index, those numbered 0, 1, 2, … up to the first missing index.
 * @param {{index: number, blob: Blob}[]} chunks stored sections of one sarv; not reordered
 * @returns {Blob[]}
 */
export function contiguousBlobs(chunks) {
  const blobs = [];
  for (const chunk of [...chunks].sort((a, b) => a.index - b.index)) {
    if (chunk.index !== blobs.length) break;
    blobs.push(chunk.blob);
  }
  return blobs;
}

/**
 * Sums up the stored sections of one sarv. Sections beyond a gap count as
 * saved but add nothing to the playable duration.
 * @param {{index: number, blob: Blob}[]} chunks
 * @returns {SectionSummary}
 */
export function sectionSummary(chunks) {
  const playable = contiguousBlobs(chunks);
  let duration = 0;
  for (const wav of playable) duration += wavDuration(wav);
  return { completed: playable.length, savedCount: chunks.length, duration };
}
