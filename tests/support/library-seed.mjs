/**
 * Puts sarvs with real section WAVs straight into a page's library database ("lumaro-reader":
 * records in "articles" by id, sections in "chunks" by [article, index]), for page tests,
 * end-to-end tests and benchmarks that open the library page on a library made beforehand (the
 * built pages cannot import the library module). The summary fields are worked out here the way
 * the library store works them out, so the records read as if recorded.
 */

const sampleRate = 24000;

/**
 * `count` sections of `seconds` each, from index 0.
 * @param {number} count
 * @param {number} [seconds]
 */
export function sectionsOf(count, seconds = 1) {
  return Array.from({ length: count }, (_, index) => ({ index, seconds }));
}

/**
 * A record with its sections: `sections` are the stored indices with their lengths in seconds;
 * a section with a `body` stores that text in place of its WAV (audio that is not a WAV).
 * `completed`, `savedCount` and `duration` follow from them unless `fields` sets them.
 * @param {object} fields any record fields; `id`, `title`, `status`, `parts` at least
 * @param {Array<{index: number, seconds?: number, body?: string}>} [sections]
 */
export function seededSarv(fields, sections = []) {
  const sorted = [...sections].sort((a, b) => a.index - b.index);
  let completed = 0;
  let duration = 0;
  for (const section of sorted) {
    if (section.index !== completed) break;
    completed++;
    duration += Math.round((section.seconds ?? 0) * sampleRate) / sampleRate;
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
 * A ready sarv of three one-second sections whose text has the sections apart by white space,
 * with a web address as its source.
 * @param {string} id
 */
export function threeSectionSarv(id) {
  const parts = ['The first section is read.', 'Then the second one follows,', 'and the third ends it.'];
  return seededSarv(
    { id, title: 'Three sections', text: `${parts[0]}\n\n${parts[1]} ${parts[2]}\n`, parts, source: 'https://example.org/article?id=7', status: 'ready' },
    sectionsOf(parts.length),
  );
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
        for (const { index, seconds, body } of sections) {
          const blob = body === undefined ? wav(seconds, index) : new Blob([body], { type: 'audio/wav' });
          transaction.objectStore('chunks').put({ article: record.id, index, blob });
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

/**
 * `seedLibraryInPage` as an expression for a DevTools session, which resolves once the sarvs are
 * stored.
 * @param {Array<ReturnType<typeof seededSarv>>} sarvs
 */
export function seedLibraryExpression(sarvs) {
  return `(${seedLibraryInPage})(${JSON.stringify(sarvs)})`;
}

/**
 * Runs in the page (serialised): lays `fields` over the stored record of `id` (none when
 * omitted), as another page of the origin would write it, and resolves with the record as stored
 * then, or null when none is stored.
 * @param {string} id
 * @param {object} [fields]
 */
export function storedSarvInPage(id, fields) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const transaction = database.transaction('articles', fields ? 'readwrite' : 'readonly');
      const store = transaction.objectStore('articles');
      let record = null;
      store.get(id).onsuccess = ({ target }) => {
        record = target.result ?? null;
        if (record && fields) store.put((record = { ...record, ...fields }));
      };
      transaction.oncomplete = () => {
        database.close();
        resolve(record);
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

/**
 * `storedSarvInPage` as an expression for a DevTools session.
 * @param {string} id
 * @param {object} [fields]
 */
export function storedSarvExpression(id, fields) {
  return `(${storedSarvInPage})(${JSON.stringify(id)}, ${JSON.stringify(fields)})`;
}
