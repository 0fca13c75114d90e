/**
 * Page-side helpers of the tests that make sarvs in the library page, written as functions that
 * run in the page: playwright serialises them, the end-to-end tests send `(${fn})()` over CDP.
 */

/** A text of three sections: a short first one and two more. */
export const threeSections = [
  'This first sentence opens the sarv and stays short enough for a quick start, yet runs past a hundred characters.',
  'The second part is a good deal longer, because the later sections may each hold up to four hundred and fifty characters of text. '.repeat(3),
  'A third part follows after that, long enough again to need a section of its own when the planner cuts the text into its sections. '.repeat(3),
].join(' ');
/** A text of two sections. */
export const twoSections =
  'The first part is a short sentence for a quick start, and it keeps going a little while longer than that, as it should. ' +
  'The second part has enough words to be cut into a section of its own.';

/**
 * The stored sarvs, newest first, each with the indices of its stored sections and the number of
 * them that carry word times.
 */
export function storedSarvsInPage() {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      if (!db.objectStoreNames.contains('articles')) {
        db.close();
        return resolve([]);
      }
      const transaction = db.transaction(['articles', 'chunks']);
      const articles = transaction.objectStore('articles').getAll();
      const chunks = transaction.objectStore('chunks').getAll();
      transaction.oncomplete = () => {
        const sarvs = articles.result.sort((a, b) => b.created - a.created);
        for (const sarv of sarvs) {
          const own = chunks.result.filter((chunk) => chunk.article === sarv.id);
          sarv.sections = own.map((chunk) => chunk.index).sort((a, b) => a - b);
          sarv.withWords = own.filter((chunk) => chunk.words).length;
        }
        db.close();
        resolve(sarvs);
      };
    };
  });
}

/**
 * Fills the composer's title and text as typing does, and presses Make.
 * @param {{title: string, text: string}} draft
 */
export function pressMakeInPage({ title, text }) {
  for (const [id, value] of [['title', title], ['text', text]]) {
    const control = document.getElementById(id);
    control.value = value;
    control.dispatchEvent(new Event('input', { bubbles: true }));
  }
  document.getElementById('generate').click();
  return true;
}

/**
 * Gives the page the composer's fields. Until the composer's own markup is in the page, a bare
 * form with the composer's ids stands in for it (Make takes the form's submit wherever the form
 * comes from). The tests' network namespace has only loopback, which the browser reports as
 * offline, while every service the page talks to is a loopback fake: the page is told it is online.
 */
export function prepareMakingPage() {
  Object.defineProperty(Navigator.prototype, 'onLine', { get: () => true, configurable: true });
  if (document.getElementById('generate-form')) return;
  const stand = document.createElement('div');
  stand.innerHTML = `<input id="url" type="url"><form id="generate-form"><input id="title"><textarea id="text"></textarea>
    <button id="generate" type="submit">Make sarv</button><p id="message"></p></form>`;
  document.getElementById('create-view').append(stand);
}

/**
 * Puts the page's long waits on the test's clock: from now on every timer of at least
 * `minimumMs` is held, and runs only when `fireHeldTimersInPage` lets that much time pass.
 * @param {number} minimumMs
 */
export function holdLongTimersInPage(minimumMs) {
  const realSet = window.setTimeout.bind(window);
  const realClear = window.clearTimeout.bind(window);
  const held = new Map();
  let nextId = 1e9;
  window.__heldTimers = held;
  window.setTimeout = (callback, ms, ...args) => {
    if (!(ms >= minimumMs)) return realSet(callback, ms, ...args);
    held.set(nextId, { callback, ms, args });
    return nextId++;
  };
  window.clearTimeout = (id) => held.delete(id) || realClear(id);
  return true;
}

/**
 * Runs the held timers that fall due when `elapsedMs` pass; gives how many ran.
 * @param {number} elapsedMs
 */
export function fireHeldTimersInPage(elapsedMs) {
  let ran = 0;
  for (const [id, timer] of window.__heldTimers) {
    if (timer.ms > elapsedMs) continue;
    window.__heldTimers.delete(id);
    timer.callback(...timer.args);
    ran += 1;
  }
  return ran;
}
