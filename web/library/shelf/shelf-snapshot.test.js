import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createShelfSnapshot, shelfSnapshotKey, snapshotRecords, snapshotSize, snapshotText } from './shelf-snapshot.js';

const whole = (index) => ({ id: `s${index}`, title: `Sarv ${index}`, text: 'The text.', parts: ['The text.'], status: 'ready', created: 1000 - index });
const shelf = (index) => {
  const { text, parts, ...rest } = whole(index);
  return { ...rest, partCount: 1 };
};

/** A storage holding strings, whose writes can be made to fail as a full one's do. */
function memoryStorage() {
  const items = new Map();
  return {
    full: false,
    writes: 0,
    getItem: (key) => items.get(key) ?? null,
    setItem(key, value) {
      if (this.full) throw new DOMException('full', 'QuotaExceededError');
      this.writes += 1;
      items.set(key, String(value));
    },
    removeItem: (key) => items.delete(key),
  };
}

describe('the shelf snapshot', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['none', null, null],
    ['not JSON', '{', null],
    ['another version', JSON.stringify({ version: 2, sarvs: [] }), null],
    ['records with their text', JSON.stringify({ version: 1, sarvs: [whole(1)] }), null],
    ['a record without id', JSON.stringify({ version: 1, sarvs: [{ partCount: 1 }] }), null],
    ['an empty shelf', snapshotText([]), []],
    ['the shelf records of whole ones', snapshotText([whole(1), shelf(2)]), [shelf(1), shelf(2)]],
  ])('reads %s', (_, text, records) => {
    expect(snapshotRecords(text)).toEqual(records);
  });

  it('keeps the first records of the latest list once changes pause, writing only what differs', () => {
    const storage = memoryStorage();
    const snapshot = createShelfSnapshot(storage);
    expect(snapshot.read()).toBeNull();
    const many = Array.from({ length: snapshotSize + 5 }, (_, index) => whole(index));
    snapshot.keep(many.slice(1));
    snapshot.keep(many);
    expect(storage.writes).toBe(0);
    vi.runAllTimers();
    expect(storage.writes).toBe(1);
    expect(createShelfSnapshot(storage).read()).toEqual(many.slice(0, snapshotSize).map((_, index) => shelf(index)));

    snapshot.keep(many.slice(0, snapshotSize).map((_, index) => shelf(index)));
    vi.runAllTimers();
    expect(storage.writes).toBe(1);
  });

  it('writes a list kept back at once when the page leaves, and every list while it is hidden', () => {
    const storage = memoryStorage();
    let hidden = false;
    const snapshot = createShelfSnapshot(storage, () => hidden);
    snapshot.flush();
    expect(storage.writes).toBe(0);
    snapshot.keep([whole(1), whole(2)]);
    snapshot.keep([whole(2)]);
    snapshot.flush();
    expect(createShelfSnapshot(storage).read()).toEqual([shelf(2)]);
    vi.runAllTimers();
    expect(storage.writes).toBe(1);

    hidden = true;
    snapshot.keep([whole(3)]);
    expect(createShelfSnapshot(storage).read()).toEqual([shelf(3)]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('leaves no outdated snapshot behind when the storage refuses the new one', () => {
    const storage = memoryStorage();
    storage.setItem(shelfSnapshotKey, snapshotText([whole(1)]));
    const snapshot = createShelfSnapshot(storage);
    expect(snapshot.read()).toEqual([shelf(1)]);
    storage.full = true;
    snapshot.keep([whole(2)]);
    vi.runAllTimers();
    expect(createShelfSnapshot(storage).read()).toBeNull();
    expect(createShelfSnapshot(null).read()).toBeNull();
  });
});
