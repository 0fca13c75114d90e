import { describe, expect, it } from 'vitest';
import { contiguousBlobs, sectionSummary } from './section-summary.js';

const second = 48044;
const chunk = (index, size = second) => ({ sarvId: 's', index, blob: new Blob([new Uint8Array(size)]) });

describe('contiguousBlobs', () => {
  it.each([
    [[2, 0, 1], [0, 1, 2]],
    [[0, 1, 3], [0, 1]],
    [[1, 2], []],
    [[], []],
  ])('of sections %j yields the WAVs of %j', (indices, expected) => {
    const chunks = indices.map((index) => chunk(index));
    // Blobs compare equal by content, so compare which chunk each one came from.
    const indexOf = new Map(chunks.map((entry) => [entry.blob, entry.index]));
    expect(contiguousBlobs(chunks).map((blob) => indexOf.get(blob))).toEqual(expected);
    expect(chunks.map((entry) => entry.index)).toEqual(indices);
  });
});

describe('sectionSummary', () => {
  it.each([
    ['no sections', [], { completed: 0, savedCount: 0, duration: 0 }],
    ['a gap after section 0', [chunk(0), chunk(2)], { completed: 1, savedCount: 2, duration: 1 }],
    ['sections out of order', [chunk(1, 24044), chunk(0)], { completed: 2, savedCount: 2, duration: 1.5 }],
    ['no section 0', [chunk(1), chunk(2)], { completed: 0, savedCount: 2, duration: 0 }],
  ])('of %s', (_, chunks, summary) => {
    expect(sectionSummary(chunks)).toEqual(summary);
  });
});
