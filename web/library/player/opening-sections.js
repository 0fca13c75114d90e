/**
 * Which of a sarv's stored sections an open starts from, and whether they can be played at all:
 * the open reads only what its first sound needs, however long the sarv.
 */
import { getSections } from '../../pipeline/library/library.js';
import { isSectionWav, wavsDuration } from '../../pipeline/sections/section-audio.js';
import { contiguousBlobs } from '../../pipeline/sections/section-summary.js';
import { unplayableTexts } from './player-rules.js';

// Enough sections to start a long sarv from, if they reach past its starting point.
export const firstSectionCount = 32;
const startingLead = 30;

/** Whether the sections reach `startingLead` seconds beyond the position. */
function reachesBeyond(blobs, position) {
  return wavsDuration(blobs) >= position + startingLead;
}

/**
 * Whether the first of the contiguous sections is a WAV. Only the first section's header is
 * read: every section of a sarv comes from the same voice, and an open must stay quick however
 * long the sarv.
 * @param {Blob[]} blobs the contiguous sections
 * @returns {Promise<boolean>}
 */
export const firstSectionPlays = async (blobs) => blobs.length > 0 && isSectionWav(blobs[0]);

/**
 * Why the sections found cannot be played as far as their sizes tell, or null: whether the
 * first one holds a WAV takes a read (`firstSectionPlays`).
 * @param {Blob[]} blobs the contiguous sections
 * @returns {string|null}
 */
export function audioProblem(blobs) {
  if (blobs.length === 0) return unplayableTexts.missing;
  return blobs.every((blob) => blob instanceof Blob && blob.size >= 44) ? null : unplayableTexts.damaged;
}

/**
 * The sections an open starts from: the first ones when they reach `startingLead` seconds past
 * the position, else as many more as the first ones' lengths suggest, read again with twice as
 * many until they reach or none are left. Reading every section of a long sarv on the page would
 * leave thousands of stored section Blobs registered with the browser until the page's collector
 * runs; the rest are read in a worker once it plays.
 * @returns {Promise<{chunks: object[], startsEarly: boolean}>} `startsEarly`: sections may be left
 */
export async function sectionsToStartFrom(id, firstChunks, position) {
  let chunks = firstChunks;
  let count = firstSectionCount;
  const firstSeconds = wavsDuration(contiguousBlobs(firstChunks));
  for (;;) {
    if (chunks.length < count) return { chunks, startsEarly: false };
    if (reachesBeyond(contiguousBlobs(chunks), position)) return { chunks, startsEarly: true };
    const estimate = firstSeconds > 0 ? Math.ceil(((position + startingLead) * firstSectionCount) / firstSeconds) : Infinity;
    count = Math.max(estimate + firstSectionCount, 2 * count);
    if (!Number.isFinite(count)) return { chunks: await getSections(id), startsEarly: false };
    chunks = await getSections(id, count);
  }
}
