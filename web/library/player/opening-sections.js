/**
 * Which of a sarv's stored sections an open starts from, and whether they can be played at all:
 * the open reads only what its first sound needs, however long the sarv.
 */
import { getSections } from '../../pipeline/library/library.js';
import { isSectionWav, unreadSections, wavsDuration } from '../../pipeline/sections/section-audio.js';
import { contiguousBlobs } from '../../pipeline/sections/section-summary.js';
import { unplayableTexts } from './player-rules.js';

// Enough sections to start a long sarv from, if they reach past its starting point.
export const firstSectionCount = 32;
const startingLead = 30;
// Sections read beyond those that the first ones' lengths suggest reach back to a position.
const lastSectionsMargin = 16;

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
 * The sections of a finished sarv from about `position` to its end, with the first ones and
 * stand-ins for those between: the sarv's stored length less the length of its last sections
 * tells where they start, so a place far into a long sarv needs only the sections after it read.
 * They are read from the end back, as many as the first ones' lengths suggest and a margin, and
 * more the same way while they start after the position. Null when what was read does not bear
 * that out (a gap, audio that is not a section, a stored length they do not match): the
 * sections before the position are read then.
 * @returns {Promise<{chunks: object[], sections: Array<Blob | {size: number}>} | null>}
 */
async function lastSectionsFrom(record, firstChunks, position) {
  const first = contiguousBlobs(firstChunks);
  const firstSeconds = wavsDuration(first);
  let from = record.completed;
  let starts = record.duration;
  let last = [];
  let blobs = [];
  while (starts > position) {
    if (from <= first.length) return null;
    const wanted = Math.ceil(((starts - position) * first.length) / firstSeconds);
    const next = Math.max(first.length, from - wanted - lastSectionsMargin - Math.ceil(wanted / 32));
    const read = await getSections(record.id, from - next, next);
    const readBlobs = contiguousBlobs(read.map((chunk) => ({ ...chunk, index: chunk.index - next })));
    if (readBlobs.length !== from - next || audioProblem(readBlobs)) return null;
    last = [...read, ...last];
    blobs = [...readBlobs, ...blobs];
    starts -= wavsDuration(readBlobs);
    from = next;
  }
  const between = starts - firstSeconds;
  // A millisecond covers the sums' rounding: the stored length is the same sum, in index order.
  if (between < -0.001) return null;
  return { chunks: [...firstChunks, ...last], sections: [...first, ...unreadSections(from - first.length, between), ...blobs] };
}

/**
 * The sections an open starts from: the first ones when they reach `startingLead` seconds past
 * the position; for a finished sarv resumed past its middle, the last ones from the position on
 * (`lastSectionsFrom`); else as many more as the first ones' lengths suggest, read again with
 * twice as many until they reach or none are left. Reading every section of a long sarv on the
 * page would leave thousands of stored section Blobs registered with the browser until the
 * page's collector runs; the rest are read in a worker once it plays.
 * @param {{id: string, completed: number, duration: number}} record
 * @param {object[]} firstChunks the first `firstSectionCount` stored sections
 * @param {number} position
 * @param {{finished?: boolean}} [options] `finished`: the sarv is ready and no run records it, so
 *   its stored length is its sections' length
 * @returns {Promise<{chunks: object[], sections: Array<Blob | {size: number}>, startsEarly: boolean}>}
 *   `chunks`: the stored sections read; `sections`: the player's list, the contiguous sections
 *   from the first, with stand-ins for any not read (`unreadSections`); `startsEarly`: sections
 *   may be left
 */
export async function sectionsToStartFrom(record, firstChunks, position, { finished = false } = {}) {
  const played = (chunks, startsEarly) => ({ chunks, sections: contiguousBlobs(chunks), startsEarly });
  let chunks = firstChunks;
  let count = firstSectionCount;
  const firstSeconds = wavsDuration(contiguousBlobs(firstChunks));
  if (chunks.length < count) return played(chunks, false);
  if (reachesBeyond(contiguousBlobs(chunks), position)) return played(chunks, true);
  const stored = Number.isInteger(record.completed) && record.completed > firstSectionCount && record.duration > 0;
  if (finished && stored && firstSeconds > 0 && position > record.duration / 2) {
    const last = await lastSectionsFrom(record, firstChunks, position);
    if (last) return { ...last, startsEarly: true };
  }
  for (;;) {
    const estimate = firstSeconds > 0 ? Math.ceil(((position + startingLead) * firstSectionCount) / firstSeconds) : Infinity;
    count = Math.max(estimate + firstSectionCount, 2 * count);
    if (!Number.isFinite(count)) return played(await getSections(record.id), false);
    chunks = await getSections(record.id, count);
    if (chunks.length < count) return played(chunks, false);
    if (reachesBeyond(contiguousBlobs(chunks), position)) return played(chunks, true);
  }
}
