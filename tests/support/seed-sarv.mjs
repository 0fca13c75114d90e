// Puts a sarv and its section WAVs straight into the library database of a page of the
// application (built pages cannot import the library module), for end-to-end tests and
// benchmarks that open a stored sarv.

/** A record of the library database with every section stored. */
export function readySarv({ id, title, text, parts, source = '', seconds }) {
  return {
    id,
    title,
    text,
    source,
    provider: 'local',
    voice: 'af_heart',
    voiceName: 'Heart',
    model: 'hexgrad/Kokoro-82M',
    parts,
    completed: parts.length,
    savedCount: parts.length,
    duration: seconds.reduce((sum, length) => sum + length, 0),
    position: 0,
    status: 'ready',
    error: '',
    created: Date.now(),
  };
}

/** A ready sarv of three one-second sections whose text has the sections apart by white space. */
export function threeSectionSarv(id) {
  const parts = ['The first section is read.', 'Then the second one follows,', 'and the third ends it.'];
  return readySarv({
    id,
    title: 'Three sections',
    text: `${parts[0]}\n\n${parts[1]} ${parts[2]}\n`,
    parts,
    source: 'https://example.org/article?id=7',
    seconds: [1, 1, 1],
  });
}

/**
 * An expression that stores the record and its sections (section WAVs as base64) in the page's
 * library database, then resolves.
 * @param {object} record
 * @param {string[]} wavs base64 of each section WAV, in index order; with fewer WAVs than
 *   sections they repeat (section i gets WAV i modulo their number)
 */
export function storeSarvExpression(record, wavs) {
  return `new Promise((resolve, reject) => {
    const record = ${JSON.stringify(record)};
    const wavs = ${JSON.stringify(wavs)};
    const blobs = wavs.map((base64) => new Blob([Uint8Array.from(atob(base64), (char) => char.charCodeAt(0))], { type: 'audio/wav' }));
    const opening = indexedDB.open('lumaro-reader', 1);
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const tx = db.transaction(['articles', 'chunks'], 'readwrite');
      tx.objectStore('articles').put(record);
      record.parts.forEach((_, index) => {
        tx.objectStore('chunks').put({ article: record.id, index, blob: blobs[index % blobs.length] });
      });
      tx.oncomplete = () => { db.close(); resolve(true); };
      tx.onerror = () => reject(tx.error);
    };
  })`;
}

/** Base64 of a Blob, for `storeSarvExpression`. */
export async function blobBase64(blob) {
  return Buffer.from(await blob.arrayBuffer()).toString('base64');
}
