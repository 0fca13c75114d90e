/**
 * The shelf's records as changes: after its first whole list, the shelf worker posts the page only
 * the records that differ from what it last gave, the ids gone, and the order when it moved. A
 * library of thousands of sarvs changes one record at a time, and taking in the whole list again
 * on the page's thread cost tens of milliseconds per change.
 *
 * @typedef {{changed: import('./shelf-records.js').ShelfRecord[], removed: string[], order?: string[]}} ShelfChanges
 */

/** Whether two field values are the same; a nested value is compared by what it holds. */
function sameValue(a, b) {
  if (Object.is(a, b)) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/** Whether two shelf records hold the same fields with the same values. */
export function sameShelfRecord(a, b) {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.hasOwn(b, key) && sameValue(a[key], b[key]));
}

const sameIds = (a, b) => a.length === b.length && a.every((id, index) => id === b[index]);

/**
 * The worker's side: remembers the list it last gave and turns each new read into the changes
 * from it. Every answer must reach the page, in order, for the two sides to stay in step.
 * @returns {(records: import('./shelf-records.js').ShelfRecord[]) => ShelfChanges}
 */
export function createShelfChangeTracker() {
  let given = new Map();
  let givenOrder = [];
  return function changesTo(records) {
    const next = new Map();
    const changed = [];
    for (const record of records) {
      const before = given.get(record.id);
      if (before === undefined || !sameShelfRecord(before, record)) changed.push(record);
      next.set(record.id, record);
    }
    const removed = [...given.keys()].filter((id) => !next.has(id));
    const order = records.map((record) => record.id);
    const moved = !sameIds(order, givenOrder);
    given = next;
    givenOrder = order;
    return moved ? { changed, removed, order } : { changed, removed };
  };
}

/**
 * The page's side: the list the worker's answers describe, built from a whole list and the
 * changes after it. A record that did not change stays the same object, so the shelf can tell
 * its card needs no look without comparing it.
 */
export function createShelfMirror() {
  let records = new Map();
  let order = [];
  return {
    /** Takes a whole list as it is. */
    reset(list) {
      records = new Map(list.map((record) => [record.id, record]));
      order = list.map((record) => record.id);
      return list;
    },
    /**
     * Brings the list in step with the changes since the last answer.
     * @param {ShelfChanges} changes
     */
    apply({ changed, removed, order: newOrder }) {
      for (const id of removed) records.delete(id);
      for (const record of changed) records.set(record.id, record);
      if (newOrder) order = newOrder;
      return order.map((id) => records.get(id));
    },
  };
}
