/**
 * One recorder per sarv across the pages of the origin: a page records a sarv only while it holds
 * that sarv's Web Lock, so the library window can tell a sarv that the pill page (or another tab)
 * is recording from one left "generating" by a page that closed, and refuse a second recorder.
 * Where the browser has no Web Locks, nothing is held and nothing is known to be recorded.
 */

const lockPrefix = 'lumaro-generation:';

/** The lock that a page holds while it records the sarv. */
const lockName = (id) => `${lockPrefix}${id}`;

/**
 * Runs `work` while holding the sarv's recording lock, queued behind another page's run of it.
 * @template T
 * @param {string} id the sarv
 * @param {() => Promise<T>} work
 * @param {LockManager | undefined} [locks]
 * @returns {Promise<T>}
 */
export function whileRecording(id, work, locks = globalThis.navigator?.locks) {
  if (!locks?.request) return work();
  return locks.request(lockName(id), () => work());
}

/**
 * Runs `work` while holding the sarv's recording lock when no other page records it.
 * @param {string} id the sarv
 * @param {() => Promise<void>} work
 * @param {LockManager | undefined} [locks]
 * @returns {Promise<boolean>} false when another page records the sarv: `work` did not run
 */
export async function recordIfFree(id, work, locks = globalThis.navigator?.locks) {
  if (!locks?.request) {
    await work();
    return true;
  }
  return locks.request(lockName(id), { ifAvailable: true }, async (lock) => {
    if (!lock) return false;
    await work();
    return true;
  });
}

/**
 * The sarvs that some page of the origin records now, this one included.
 * @param {LockManager | undefined} [locks]
 * @returns {Promise<Set<string>>}
 */
export async function sarvsBeingRecorded(locks = globalThis.navigator?.locks) {
  if (!locks?.query) return new Set();
  const { held = [] } = await locks.query();
  return new Set(held.filter(({ name }) => name?.startsWith(lockPrefix)).map(({ name }) => name.slice(lockPrefix.length)));
}

/**
 * Resolves once no page records the sarv any more.
 * @param {string} id
 * @param {LockManager | undefined} [locks]
 * @returns {Promise<void>}
 */
export async function recordingEnded(id, locks = globalThis.navigator?.locks) {
  // A shared request is granted only once the recorder's exclusive hold ends, and is let go at once.
  if (locks?.request) await locks.request(lockName(id), { mode: 'shared' }, () => {});
}
