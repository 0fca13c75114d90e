// Watches the real pill page from the inside: every mode and status text it shows, in order,
// and when its audio element starts playing.
import { waitForHostBridge } from './cdp.mjs';

const recorder = `(() => {
  const pill = document.getElementById('pill');
  const status = document.getElementById('status');
  const audio = document.getElementById('audio');
  window.__pillShown = [];
  const note = () => {
    const shown = pill.dataset.mode + (status.textContent ? ': ' + status.textContent : '');
    if (window.__pillShown.at(-1)?.shown !== shown) window.__pillShown.push({ shown, at: performance.now() });
  };
  new MutationObserver(note).observe(pill, { attributes: true, childList: true, subtree: true, characterData: true });
  audio.addEventListener('playing', () => { window.__audioPlayingAt ??= performance.now(); });
  note();
  return true;
})()`;

/** Starts recording what the pill shows; call once the page has loaded. */
export async function watchPill(pill) {
  await waitForHostBridge(pill);
  await pill.evaluate(`(async () => {
    if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, { once: true }));
  })()`);
  return pill.evaluate(recorder);
}

/** Waits until the pill shows `mode`, then gives everything it showed so far. */
export async function waitForPillMode(pill, mode, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const current = await pill.evaluate(`document.getElementById('pill').dataset.mode`);
    if (current === mode) return pill.evaluate('window.__pillShown.map((entry) => entry.shown)');
    if (Date.now() > deadline) {
      const shown = await pill.evaluate('window.__pillShown.map((entry) => entry.shown)');
      throw new Error(`the pill never showed ${mode}; it showed ${JSON.stringify(shown)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** The sarv records of the library database, newest first, with their stored section count. */
export const storedSarvs = `(async () => {
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open('lumaro-reader', 1);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const all = (store) => new Promise((resolve, reject) => {
    const request = db.transaction(store).objectStore(store).getAll();
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const [articles, chunks] = [await all('articles'), await all('chunks')];
  db.close();
  return articles
    .sort((a, b) => b.created - a.created)
    .map((record) => ({
      text: record.text,
      status: record.status,
      sections: record.parts?.length,
      chunks: chunks.filter((chunk) => chunk.article === record.id).map((chunk) => chunk.blob.size),
    }));
})()`;
