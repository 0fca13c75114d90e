import { describe, expect, it } from 'vitest';
import { createShelfChangeTracker, createShelfMirror, sameShelfRecord } from './shelf-changes.js';

const sarv = (id, fields = {}) => ({ id, title: `Sarv ${id}`, status: 'ready', created: 0, partCount: 2, ...fields });

/** Passes reads through the worker's tracker and the page's mirror as the two would. */
function link() {
  const changesTo = createShelfChangeTracker();
  const mirror = createShelfMirror();
  let first = true;
  return (records) => {
    // Each side gets its own copy, as a message between threads gives.
    const changes = structuredClone(changesTo(structuredClone(records)));
    const list = first ? mirror.reset(structuredClone(records)) : mirror.apply(changes);
    first = false;
    return { changes, list };
  };
}

describe("the shelf's records as changes", () => {
  it.each([
    ['one title changed', [sarv('a'), sarv('b'), sarv('c')], [sarv('a'), sarv('b', { title: 'New' }), sarv('c')], ['b'], [], false],
    ['a field gone', [sarv('a', { error: 'Stopped.' }), sarv('b')], [sarv('a'), sarv('b')], ['a'], [], false],
    ['a field added', [sarv('a'), sarv('b')], [sarv('a', { error: 'Stopped.' }), sarv('b')], ['a'], [], false],
    ['a nested value changed', [sarv('a', { marks: [1, 2] })], [sarv('a', { marks: [1, 3] })], ['a'], [], false],
    ['one removed', [sarv('a'), sarv('b'), sarv('c')], [sarv('a'), sarv('c')], [], ['b'], true],
    ['one added first', [sarv('a'), sarv('b')], [sarv('n'), sarv('a'), sarv('b')], ['n'], [], true],
    ['two swapped', [sarv('a'), sarv('b')], [sarv('b'), sarv('a')], [], [], true],
    ['all gone', [sarv('a'), sarv('b')], [], [], ['a', 'b'], true],
    ['nothing changed', [sarv('a'), sarv('b')], [sarv('a'), sarv('b')], [], [], false],
  ])('%s: only that crosses, and the page ends with the list as read', (_, before, after, changed, removed, moved) => {
    const read = link();
    read(before);
    const { changes, list } = read(after);
    expect(changes.changed.map((record) => record.id)).toEqual(changed);
    expect(changes.removed).toEqual(removed);
    expect('order' in changes).toBe(moved);
    expect(list).toEqual(after);
  });

  it('keeps an unchanged record the same object on the page, and follows a long run of changes', () => {
    const read = link();
    let stored = Array.from({ length: 6 }, (_, index) => sarv(`s${index}`, { created: index }));
    const first = read(stored).list;
    stored = stored.map((record) => (record.id === 's2' ? { ...record, title: 'Retitled' } : record));
    const second = read(stored).list;
    expect(second.filter((record, index) => record === first[index]).map((record) => record.id)).toEqual(['s0', 's1', 's3', 's4', 's5']);

    // Additions, removals, moves and edits in turn: the page's list is always the one read.
    const steps = [
      (list) => [sarv('new', { created: 9 }), ...list],
      (list) => list.filter((record) => record.id !== 's4'),
      (list) => [...list].reverse(),
      (list) => list.map((record, index) => ({ ...record, position: index })),
      (list) => [sarv('s4'), ...list.slice(2)],
      () => [],
      () => [sarv('back')],
    ];
    for (const step of steps) {
      stored = step(stored);
      expect(read(stored).list).toEqual(stored);
    }
  });

  it('compares records by their fields, whatever their order', () => {
    expect(sameShelfRecord({ id: 'a', title: 'T' }, { title: 'T', id: 'a' })).toBe(true);
    expect(sameShelfRecord({ id: 'a', title: undefined }, { id: 'a', other: undefined })).toBe(false);
    expect(sameShelfRecord({ id: 'a', duration: NaN }, { id: 'a', duration: NaN })).toBe(true);
  });
});
