/**
 * Runs in the library page (sent as its source): reads every stored sarv and nothing else, in one
 * request and in `slices` requests side by side over parts of the key range, and gives the median
 * milliseconds of each way. Drawing a shelf without its snapshot cannot take less than the
 * fastest of them: the stored records have no index on their time.
 * @param {{ runs: number, slices: number[] }} options
 * @returns {Promise<Record<string, number>>}
 */
export async function timeWholeReadsInPage({ runs, slices }) {
  const request = (asked) =>
    new Promise((resolve, reject) => {
      asked.onsuccess = () => resolve(asked.result);
      asked.onerror = () => reject(asked.error);
    });
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const database = await request(indexedDB.open('lumaro-reader'));
  try {
    const store = () => database.transaction('articles', 'readonly').objectStore('articles');
    const keys = await request(store().getAllKeys());
    const rangesOf = (count) => {
      const bounds = Array.from({ length: count - 1 }, (_, i) => keys[Math.floor(((i + 1) * keys.length) / count)]);
      return bounds.length === 0
        ? [null]
        : [IDBKeyRange.upperBound(bounds[0], true), ...bounds.slice(1).map((bound, i) => IDBKeyRange.bound(bounds[i], bound, false, true)), IDBKeyRange.lowerBound(bounds.at(-1))];
    };
    const figures = {};
    for (const count of [1, ...slices]) {
      const ranges = rangesOf(count);
      const times = [];
      for (let run = 0; run <= runs; run += 1) {
        const start = performance.now();
        const read = await Promise.all(ranges.map((range) => request(store().getAll(range))));
        if (read.reduce((sum, part) => sum + part.length, 0) !== keys.length) throw new Error('a read missed records');
        // The first read warms the store's pages and is not counted.
        if (run > 0) times.push(performance.now() - start);
      }
      figures[count] = median(times);
    }
    return figures;
  } finally {
    database.close();
  }
}
