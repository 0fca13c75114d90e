/**
 * Decodes one slice of an MP3 answer for the section worker, side by side with the other slices.
 * Request: {id, slice} (see mp3-slice.js). Reply: {id, samples} with the slice's 24,000 Hz samples
 * moved, or {id, samples: null} when they cannot be decoded here.
 */
import { sliceAt24k } from './mp3-slice.js';

self.addEventListener('message', async ({ data: { id, slice } }) => {
  let samples = null;
  try {
    samples = await sliceAt24k(slice);
  } catch {
    samples = null;
  }
  self.postMessage({ id, samples }, samples ? [samples.buffer] : []);
});
