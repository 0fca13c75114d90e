import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openLibraryDatabase } from './library-db.js';
import { createLibraryStore, isSarvRemoved, SarvRemovedError } from './library-store.js';
import { openLibraryConnection, readShelfRecords } from './shelf-read.js';

const headerSize = 44;
/** A section WAV of the given length; only its size matters to the library. */
const wav = (seconds = 1) => new Blob([new Uint8Array(headerSize + 48000 * seconds)], { type: 'audio/wav' });

const sarv = (id, fields = {}) => ({
  id,
  title: `Sarv ${id}`,
  text: 'One. Two. Three.',
  source: '',
  provider: 'local',
  voice: 'af_heart',
  voiceName: 'Heart',
  parts: ['One.', 'Two.', 'Three.'],
  completed: 0,
  duration: 0,
  position: 0,
  status: 'generating',
  created: 1,
  ...fields,
});

let library;
let announcements;

beforeEach(() => {
  // A fresh factory per test: an empty database without deleting anything.
  globalThis.indexedDB = new IDBFactory();
  announcements = 0;
  library = createLibraryStore(openLibraryDatabase(), () => announcements++);
});

/** The record as the database holds it, read outside the operation under test. */
async function storedRecord(id) {
  return (await library.listSarvs()).find((record) => record.id === id);
}

describe('putSarv', () => {
  it('stores a new record with its own position and announces once', async () => {
    await library.putSarv(sarv('a', { position: 0 }));
    expect(await storedRecord('a')).toEqual(sarv('a', { position: 0 }));
    expect(announcements).toBe(1);
  });

  it.each([
    ['a stored position, even 0, wins', { position: 0 }, 99, 0],
    ['a stored position set by patchSarv wins', { position: 12 }, 99, 12],
    ['a stored record without position takes the given one', { position: undefined }, 99, 99],
    ['a stored null position takes the given one', { position: null }, 99, 99],
  ])('%s', async (_, storedFields, givenPosition, expected) => {
    await library.putSarv(sarv('a', { position: 5 }));
    await library.patchSarv('a', storedFields);
    await library.putSarv(sarv('a', { position: givenPosition, title: 'Renamed' }));
    const stored = await storedRecord('a');
    expect(stored.position).toBe(expected);
    expect(stored.title).toBe('Renamed');
  });

  it('keeps a record without optional fields as it is', async () => {
    const bare = sarv('a');
    delete bare.position;
    await library.putSarv(bare);
    expect(await storedRecord('a')).toEqual(bare);
    expect('position' in (await storedRecord('a'))).toBe(false);
  });
});

describe('updateSarv', () => {
  it('replaces a stored record, keeping its stored position, and announces', async () => {
    await library.putSarv(sarv('a', { position: 5 }));
    await library.patchSarv('a', { position: 12 });
    announcements = 0;
    expect(await library.updateSarv(sarv('a', { position: 0, status: 'ready' }))).toBe(true);
    expect(await storedRecord('a')).toEqual(sarv('a', { position: 12, status: 'ready' }));
    expect(announcements).toBe(1);
  });
});

describe('saveSection', () => {
  it.each([
    ['after sections 0 and 1', [0, 1], 2, { completed: 3, savedCount: 3, duration: 6 }],
    ['beyond a gap after section 0', [0], 2, { completed: 1, savedCount: 2, duration: 1 }],
    ['filling the gap', [0, 2], 1, { completed: 3, savedCount: 3, duration: 6 }],
    ['replacing a stored section', [0, 1], 1, { completed: 2, savedCount: 2, duration: 3 }],
    ['without section 0', [], 1, { completed: 0, savedCount: 1, duration: 0 }],
  ])('%s recomputes the summary from the stored sections', async (_, before, index, summary) => {
    // Section i lasts i + 1 seconds, so the duration shows which sections were counted.
    const record = sarv('a');
    await library.putSarv(record);
    for (const stored of before) await library.saveSection(record, stored, wav(stored + 1));
    const saved = await library.saveSection(record, index, wav(index + 1));
    expect(saved).toMatchObject(summary);
    expect(await storedRecord('a')).toEqual(saved);
    const sections = await library.getSections('a');
    expect(sections.map((chunk) => chunk.index)).toEqual([...new Set([...before, index])].sort());
    expect(sections.find((chunk) => chunk.index === index).blob.size).toBe(headerSize + 48000 * (index + 1));
  });

  it.each([
    ['the first ones', [2], [0, 1]],
    ['from an index on', [2, 3], [3, 4]],
    ['from an index to the last', [undefined, 4], [4, 6]],
    ['from a missing index on', [1, 5], [6]],
  ])('getSections reads %s of one sarv only', async (_, [count, from], indices) => {
    for (const id of ['a', 'ab']) {
      await library.putSarv(sarv(id));
      for (const index of [0, 1, 3, 4, 6]) await library.saveSection(sarv(id), index, wav());
    }
    expect((await library.getSections('a', count, from)).map((chunk) => [chunk.article, chunk.index])).toEqual(indices.map((index) => ['a', index]));
  });

  it('keeps word timings only when given', async () => {
    const words = [[0, 0.4], [0.4, 0.9]];
    await library.putSarv(sarv('a'));
    await library.saveSection(sarv('a'), 0, wav(2), words);
    await library.saveSection(sarv('a'), 1, wav());
    const [first, second] = await library.getSections('a');
    expect(first).toMatchObject({ article: 'a', index: 0, words });
    expect('words' in second).toBe(false);
  });

  it('never brings back a removed sarv: the section and the record are refused, nothing is announced', async () => {
    const runCopy = sarv('a');
    await library.putSarv(runCopy);
    await library.saveSection(runCopy, 0, wav());
    await library.deleteSarv('a');
    announcements = 0;
    const refused = await library.saveSection(runCopy, 1, wav()).catch((error) => error);
    expect(refused).toBeInstanceOf(SarvRemovedError);
    expect(isSarvRemoved(refused)).toBe(true);
    expect(await library.updateSarv({ ...runCopy, status: 'ready' })).toBe(false);
    expect(await library.listSarvs()).toEqual([]);
    expect(await library.getSections('a')).toEqual([]);
    expect(announcements).toBe(0);
  });

  it('keeps a position saved meanwhile and announces each section', async () => {
    const runCopy = sarv('a', { position: 0 });
    await library.putSarv(runCopy);
    await library.patchSarv('a', { position: 42 });
    const saved = await library.saveSection(runCopy, 0, wav());
    expect(saved.position).toBe(42);
    expect(announcements).toBe(2);
  });
});

describe('reading and removing', () => {
  it('lists newest first, equal times in key order', async () => {
    for (const [id, created] of [['a', 1], ['c', 3], ['b', 2], ['e', 2], ['d', 2]]) {
      await library.putSarv(sarv(id, { created }));
    }
    expect((await library.listSarvs()).map((record) => record.id)).toEqual(['c', 'b', 'd', 'e', 'a']);
  });

  it('gives an empty list of sections and a silent no-op patch for an unknown id', async () => {
    expect(await library.getSections('missing')).toEqual([]);
    await expect(library.patchSarv('missing', { position: 3 })).resolves.toBeUndefined();
    expect(await library.listSarvs()).toEqual([]);
    expect(announcements).toBe(0);
  });

  it('patchSarv merges fields without announcing', async () => {
    await library.putSarv(sarv('a'));
    await library.patchSarv('a', { position: 7.5, status: 'paused' });
    expect(await storedRecord('a')).toEqual(sarv('a', { position: 7.5, status: 'paused' }));
    expect(announcements).toBe(1);
  });

  it('deleteSarv removes one sarv with its sections and leaves a sarv with the same indices', async () => {
    // "a" is a prefix of "ab": the key range must still end at "a".
    for (const id of ['a', 'ab']) {
      await library.putSarv(sarv(id));
      for (const index of [0, 1]) await library.saveSection(sarv(id), index, wav());
    }
    const before = announcements;
    await library.deleteSarv('a');
    await library.deleteSarv('never-stored');
    expect(announcements).toBe(before + 2);
    expect(await library.getSections('a')).toEqual([]);
    expect((await library.listSarvs()).map((record) => record.id)).toEqual(['ab']);
    expect((await library.getSections('ab')).map((chunk) => chunk.index)).toEqual([0, 1]);
  });
});

describe('failures', () => {
  const realPut = IDBObjectStore.prototype.put;
  let fullStore;
  let quotaError;

  beforeEach(() => {
    fullStore = null;
    quotaError = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    // Storage that is full for one store: the put request fails the way a real
    // one does, asynchronously through the request (fake-indexeddb's request queue).
    IDBObjectStore.prototype.put = function put(value, key) {
      if (this.name !== fullStore) return realPut.call(this, value, key);
      return this.transaction._execRequestAsync({
        operation: () => {
          throw quotaError;
        },
        source: this,
      });
    };
  });

  afterEach(() => {
    IDBObjectStore.prototype.put = realPut;
  });

  it.each(['chunks', 'articles'])('a section write failing in %s stores neither the section nor the record', async (store) => {
    const record = sarv('a');
    await library.putSarv(record);
    await library.saveSection(record, 0, wav());
    const before = { record: await storedRecord('a'), announcements };
    fullStore = store;
    const failure = await library.saveSection(record, 1, wav()).catch((error) => error);
    fullStore = null;
    expect(failure).toBe(quotaError);
    expect(failure.name).toBe('QuotaExceededError');
    expect(await storedRecord('a')).toEqual(before.record);
    expect((await library.getSections('a')).map((chunk) => chunk.index)).toEqual([0]);
    expect(announcements).toBe(before.announcements);
  });

  it('a failed putSarv stores nothing and announces nothing', async () => {
    fullStore = 'articles';
    await expect(library.putSarv(sarv('a'))).rejects.toBe(quotaError);
    fullStore = null;
    expect(await library.listSarvs()).toEqual([]);
    expect(announcements).toBe(0);
  });

  it('an error after the section was put still leaves nothing stored', async () => {
    // Without a WAV the summary cannot be computed once the chunk is already
    // written; the transaction must not commit that chunk on its own.
    await library.putSarv(sarv('a'));
    announcements = 0;
    const failure = await library.saveSection(sarv('a'), 0, undefined).catch((error) => error);
    expect(failure).toBeInstanceOf(TypeError);
    expect(await library.getSections('a')).toEqual([]);
    expect(await library.listSarvs()).toEqual([sarv('a')]);
    expect(announcements).toBe(0);
  });

  it('every operation fails with the opening error when the database cannot be opened', async () => {
    const refusal = new DOMException('The user denied permission to access the database.', 'SecurityError');
    globalThis.indexedDB = {
      open() {
        throw refusal;
      },
    };
    const unavailable = createLibraryStore(openLibraryDatabase(), () => announcements++);
    const attempts = [
      unavailable.listSarvs(),
      unavailable.putSarv(sarv('a')),
      unavailable.getSections('a'),
      unavailable.saveSection(sarv('a'), 0, wav()),
      unavailable.deleteSarv('a'),
      unavailable.patchSarv('a', { position: 1 }),
      unavailable.listShelfSarvs(),
      unavailable.getSarv('a'),
    ];
    for (const attempt of attempts) await expect(attempt).rejects.toBe(refusal);
    expect(announcements).toBe(0);
  });
});

describe("the shelf's records", () => {
  it('are read, by the worker as by the page, without text and parts, newest first; whole records by id', async () => {
    // The shelf worker may be the first to open the database: the pages' store must find its stores.
    globalThis.indexedDB = new IDBFactory();
    const connection = await openLibraryConnection();
    const store = createLibraryStore(openLibraryDatabase(), () => {});
    const { parts, ...older } = sarv('older', { created: 1 });
    await store.putSarv(older);
    await store.putSarv(sarv('newer', { created: 3, error: 'Stopped.', savedCount: 2 }));
    await store.putSarv(sarv('middle', { created: 2, parts: [] }));

    const read = await readShelfRecords(connection);
    const shelf = (record, partCount) => {
      const { text, parts, ...rest } = record;
      return { ...rest, partCount };
    };
    expect(read).toEqual([shelf(sarv('newer', { created: 3, error: 'Stopped.', savedCount: 2 }), 3), shelf(sarv('middle', { created: 2 }), 0), shelf(older, 0)]);
    expect(await store.listShelfSarvs()).toEqual(read);
    expect(await store.getSarv('newer')).toEqual(sarv('newer', { created: 3, error: 'Stopped.', savedCount: 2 }));
    expect(await store.getSarv('gone')).toBeUndefined();
  });

  it.each([1, 2, 3, 5])('are read whole and in order in slices of %i records', async (perRequest) => {
    globalThis.indexedDB = new IDBFactory();
    const connection = await openLibraryConnection();
    const store = createLibraryStore(openLibraryDatabase(), () => {});
    // Key order differs from the shelf's order, two sarvs share a time, and 4 records fill
    // slices of 1 and 2 exactly, so a last empty slice must end the read.
    for (const [id, created] of [['d', 2], ['a', 1], ['c', 3], ['b', 2]]) await store.putSarv(sarv(id, { created }));

    const read = await readShelfRecords(connection, perRequest);
    expect(read.map((record) => record.id)).toEqual(['c', 'b', 'd', 'a']);
    expect(read).toEqual(await store.listShelfSarvs());
  });
});
