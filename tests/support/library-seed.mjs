/**
 * Puts sarvs with real section WAVs straight into a page's library database ("lumaro-reader":
 * records in "articles" by id, sections in "chunks" by [article, index]), for tests that open
 * the library page on a library made beforehand. The summary fields are worked out here the way
 * the library store works them out, so the records read as if recorded.
 */

const sampleRate = 24000;

/**
 * A record with its sections: `sections` are the stored indices with their lengths in seconds.
 * `completed`, `savedCount` and `duration` follow from them unless `fields` sets them.
 * @param {object} fields any record fields; `id`, `title`, `status`, `parts` at least
 * @param {Array<{index: number, seconds: number}>} [sections]
 */
export function seededSarv(fields, sections = []) {
  const sorted = [...sections].sort((a, b) => a.index - b.index);
  let completed = 0;
  let duration = 0;
  for (const section of sorted) {
    if (section.index !== completed) break;
    completed++;
    duration += Math.round(section.seconds * sampleRate) / sampleRate;
  }
  const record = {
    title: 'Untitled sarv',
    text: 'Some text.',
    source: '',
    provider: 'local',
    voice: 'af_heart',
    voiceName: 'Heart',
    model: 'hexgrad/Kokoro-82M',
    parts: ['Some text.'],
    completed,
    duration,
    position: 0,
    status: 'paused',
    error: '',
    created: 1,
    ...(sections.length > 0 ? { savedCount: sections.length } : {}),
    ...fields,
  };
  return { record, sections };
}

/**
 * Runs in the page (serialised): stores the seeded sarvs, each section a WAV of a quiet tone, and
 * resolves once the transaction has committed.
 * @param {Array<ReturnType<typeof seededSarv>>} sarvs
 */
export function seedLibraryInPage(sarvs) {
  const wav = (seconds, index) => {
    const count = Math.round(24000 * seconds);
    const view = new DataView(new ArrayBuffer(44 + 2 * count));
    const ascii = (offset, text) => [...text].forEach((c, i) => view.setUint8(offset + i, c.charCodeAt(0)));
    ascii(0, 'RIFF');
    view.setUint32(4, 36 + 2 * count, true);
    ascii(8, 'WAVEfmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, 1, true);
    view.setUint16(22, 1, true);
    view.setUint32(24, 24000, true);
    view.setUint32(28, 48000, true);
    view.setUint16(32, 2, true);
    view.setUint16(34, 16, true);
    ascii(36, 'data');
    view.setUint32(40, 2 * count, true);
    const step = (2 * Math.PI * (220 + 20 * index)) / 24000;
    for (let i = 0; i < count; i++) view.setInt16(44 + 2 * i, Math.round(3000 * Math.sin(i * step)), true);
    return new Blob([view.buffer], { type: 'audio/wav' });
  };
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader', 1);
    opening.onupgradeneeded = () => {
      opening.result.createObjectStore('articles', { keyPath: 'id' });
      opening.result.createObjectStore('chunks', { keyPath: ['article', 'index'] });
    };
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const transaction = database.transaction(['articles', 'chunks'], 'readwrite');
      for (const { record, sections } of sarvs) {
        transaction.objectStore('articles').put(record);
        for (const { index, seconds } of sections) {
          transaction.objectStore('chunks').put({ article: record.id, index, blob: wav(seconds, index) });
        }
      }
      transaction.oncomplete = () => {
        database.close();
        resolve(sarvs.length);
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}
