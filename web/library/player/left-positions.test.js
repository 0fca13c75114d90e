import { describe, expect, it } from 'vitest';
import { forgetLeftPosition, leftPositionsKey, noteLeftPosition, storeLeftPositions } from './left-positions.js';

/** A page's local storage in memory; `refuse` makes every write throw, as a full storage does. */
function memoryStorage(items = {}, { refuse = false } = {}) {
  const map = new Map(Object.entries(items));
  return {
    getItem: (key) => (map.has(key) ? map.get(key) : null),
    setItem: (key, value) => {
      if (refuse) throw new DOMException('full', 'QuotaExceededError');
      map.set(key, String(value));
    },
    removeItem: (key) => map.delete(key),
  };
}

describe('positions noted as the page goes', () => {
  it('are stored at the next start, the latest of each sarv, and the note is dropped even when a store fails', async () => {
    const storage = memoryStorage();
    noteLeftPosition(storage, 'a', 4.5);
    noteLeftPosition(storage, 'b', 1);
    noteLeftPosition(storage, 'a', 5.25);
    const patched = [];
    await storeLeftPositions(storage, async (id, fields) => {
      patched.push([id, fields]);
      if (id === 'b') throw new Error('storage gone');
    });
    expect(patched).toEqual([
      ['a', { position: 5.25 }],
      ['b', { position: 1 }],
    ]);
    expect(storage.getItem(leftPositionsKey)).toBeNull();
  });

  it('are taken back once the page that stayed has written them, but a later note of the sarv stays', () => {
    const storage = memoryStorage();
    noteLeftPosition(storage, 'a', 4.5);
    noteLeftPosition(storage, 'b', 2);
    forgetLeftPosition(storage, 'a', 4.5);
    noteLeftPosition(storage, 'b', 3);
    forgetLeftPosition(storage, 'b', 2);
    expect(JSON.parse(storage.getItem(leftPositionsKey))).toEqual({ b: 3 });
    forgetLeftPosition(storage, 'b', 3);
    expect(storage.getItem(leftPositionsKey)).toBeNull();
  });

  it.each([
    ['nothing noted', memoryStorage()],
    ['an unreadable note', memoryStorage({ [leftPositionsKey]: '{"a":' })],
    ['a note that is not one', memoryStorage({ [leftPositionsKey]: '[4.5]' })],
    ['no storage', null],
  ])('%s: the start waits for nothing and stores nothing', (_, storage) => {
    const patched = [];
    expect(storeLeftPositions(storage, async (id) => patched.push(id))).toBeNull();
    expect(patched).toEqual([]);
  });

  it('a storage that refuses the note leaves the page going without an error', () => {
    const storage = memoryStorage({}, { refuse: true });
    expect(() => noteLeftPosition(storage, 'a', 1)).not.toThrow();
    expect(storage.getItem(leftPositionsKey)).toBeNull();
  });
});
