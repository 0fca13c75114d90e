/**
 * The page's side of the section runs worker: one worker per reading, ended as soon as it has
 * answered or the reading is no longer wanted, which releases every Blob it made.
 */
import { sectionsInRun } from './section-audio.js';

/**
 * Reads a sarv's stored sections from `from` on, joined in runs.
 * @param {string} id the sarv
 * @param {number} from the first section index to read
 * @returns {{result: Promise<{chunks: Array<{index: number, blob: {size: number}, words?: Array<[number, number]>}>,
 *   sections: Array<{size: number}>} | null>, stop: () => void}} `result`: the stored sections for the reader
 *   and the playable ones for joining (see `sectionsInRun`), or null once stopped; it rejects when
 *   they cannot be read. `stop` ends the reading.
 */
export function readSectionRuns(id, from) {
  const worker = new Worker(new URL('./section-runs.worker.js', import.meta.url), { type: 'module' });
  let settle;
  const result = new Promise((resolve, reject) => {
    settle = (value, error) => {
      worker.terminate();
      if (error) reject(error);
      else resolve(value);
    };
  });
  worker.addEventListener('message', ({ data }) => {
    if (data.error) return settle(null, new Error(data.error));
    const chunks = data.chunks.map(({ index, size, words }) => ({ index, blob: { size }, ...(words !== undefined ? { words } : {}) }));
    settle({ chunks, sections: data.runs.flatMap((run) => sectionsInRun(run.samples, run.sizes)) });
  });
  worker.addEventListener('error', (event) => settle(null, new Error(event.message || 'The sections could not be read.')));
  worker.postMessage({ id, from });
  return { result, stop: () => settle(null) };
}
