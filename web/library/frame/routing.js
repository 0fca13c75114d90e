/**
 * The library page's views and their addresses: which regions a view shows, the hash routing,
 * the navigation links, the now-playing bar and the reload of the library list.
 *
 * Reads and writes `state.currentView`, `state.routeToken`, `state.librarySarvs`,
 * `state.libraryToken` and `state.libraryReading`; reads `state.openRecord` and `state.isGenerating`.
 */
import { getSarv, libraryOpened, onLibraryChange } from '../../pipeline/library/library.js';
import { isPlaying, togglePlayback } from '../../pipeline/playback/playback-controls.js';
import { setStatusMessage } from './page-ops.js';
import { actions, page, state } from './page-state.js';
import { noteStoredPositions, withTakenPositions } from '../player/position-saving.js';
import { readRecordedElsewhere } from '../shelf/recorded-elsewhere.js';
import { fallbackView, hashForView, readSarvHash, sarvRouteFor } from './route-hash.js';

/** The heading that takes the focus when a view is shown. */
const viewHeadings = {
  new: '.intro h1',
  recording: '#generation-heading',
  library: '#shelf h2',
  player: '#playing-title',
  reader: '#reading-title',
};

/** Bursts of library messages from other pages fold into one reload this long after the last. */
export const libraryReloadDelay = 150;

/**
 * Shows one view and hides the others; with focus, scrolls to the top and focuses its heading.
 * @param {'new'|'recording'|'library'|'player'|'reader'} view
 * @param {boolean} [focus]
 * @param {Document} [doc]
 */
export function showView(view, focus = false, doc = document) {
  state.currentView = view;
  const byId = (id) => doc.getElementById(id);
  byId('create-view').hidden = view !== 'new' && view !== 'recording';
  page.generationPanel.setVisible(view === 'recording');
  byId('library-view').hidden = view !== 'library';
  byId('listen-view').hidden = view !== 'player';
  byId('reading-view').hidden = view !== 'reader';
  byId('library-link').hidden = view === 'library';
  byId('new-sarv-link').hidden = view === 'new';
  byId('generation-return').hidden = !state.isGenerating || view === 'recording';
  renderNowPlaying(doc);
  // The first view shown ends the shelf-first script's wait, in the same frame.
  doc.documentElement.removeAttribute('data-shelf-first');
  if (!focus) return;
  doc.defaultView.scrollTo({ top: 0, left: 0, behavior: 'instant' });
  const heading = doc.querySelector(viewHeadings[view]);
  heading.tabIndex = -1;
  heading.focus({ preventScroll: true });
  if (view === 'reader') page.readerView?.shown();
}

/**
 * Draws the now-playing bar: shown for an open sarv with a source outside the player and reader.
 * @param {Document} [doc]
 */
export function renderNowPlaying(doc = document) {
  const { audio } = page;
  const record = state.openRecord;
  doc.getElementById('now-playing').hidden =
    !record || !audio.getAttribute('src') || state.currentView === 'player' || state.currentView === 'reader';
  doc.getElementById('now-playing-title').textContent = record?.title ?? '';
  const word = isPlaying(audio) ? 'Pause' : 'Play';
  const toggle = doc.getElementById('now-playing-toggle');
  toggle.textContent = word;
  toggle.setAttribute('aria-label', `${word} current sarv`);
}

/**
 * Goes to a view through its hash, so that the address always names what is shown. The player
 * and the reader are reachable only while a sarv is open.
 * @param {'new'|'recording'|'library'|'player'|'reader'} view
 * @param {Document} [doc]
 */
export function navigateTo(view, doc = document) {
  if ((view === 'player' || view === 'reader') && !state.openRecord) return;
  const target = hashForView(view, state.openRecord?.id);
  const { location } = doc.defaultView;
  if (location.hash !== target) location.hash = target;
  showView(view, true, doc);
}

/**
 * Shows the view the location hash names; opens the sarv it names first. Only the latest routing
 * may show the player or the reader once its open has finished.
 * @param {Document} [doc]
 * @returns {Promise<void>}
 */
export async function routeFromHash(doc = document) {
  const token = ++state.routeToken;
  const { hash } = doc.defaultView.location;
  const named = readSarvHash(hash);
  if (named?.id) {
    try {
      // Read on its own: the shelf's list may not hold it yet, and opening it needs its whole record.
      const stored = await getSarv(named.id);
      if (token !== state.routeToken) return;
      const route = sarvRouteFor(hash, stored ? [stored] : []);
      if (route) {
        if (route.record.id !== state.openRecord?.id) await actions.openSarv(route.record, { autoplay: false, navigate: false });
        if (token === state.routeToken) showView(route.view, true, doc);
        return;
      }
    } catch (error) {
      setStatusMessage(error?.message ?? String(error), true, doc);
      showView('new', true, doc);
      return;
    }
  }
  if (hash === '#recording' && page.generationPanel.hasSarv) {
    showView('recording', true, doc);
    return;
  }
  showView(fallbackView(hash, state.librarySarvs.length), true, doc);
}

/**
 * Loads the shelf's records of the library into `state.librarySarvs` and redraws the shelf;
 * failures reach the caller. Of reloads that overlap, the latest one's list is kept.
 * @returns {Promise<void>}
 */
export async function reloadLibrary() {
  const token = ++state.libraryToken;
  state.libraryReading = token;
  let sarvs;
  let recordedElsewhere;
  try {
    // A reload after another page's recording ends shows its card as that page left it.
    [sarvs, recordedElsewhere] = await Promise.all([page.readShelf(), readRecordedElsewhere(() => reloadLibrary().catch(() => {}))]);
  } finally {
    if (state.libraryReading === token) state.libraryReading = 0;
  }
  noteStoredPositions(sarvs);
  if (token !== state.libraryToken) return;
  state.librarySarvs = withTakenPositions(sarvs);
  state.recordedElsewhere = recordedElsewhere;
  actions.renderLibrary();
}

/**
 * Takes a sarv this page removed off the shelf without reading the library again: the page
 * knows what it changed. A read begun before the removal may still list the sarv, so one begun
 * now takes its place.
 * @param {string} id
 * @returns {Promise<void>}
 */
export async function dropFromLibrary(id) {
  state.librarySarvs = state.librarySarvs.filter((sarv) => sarv.id !== id);
  actions.renderLibrary();
  if (state.libraryReading !== 0) await reloadLibrary();
}

/**
 * The first load of the library and the first routing. With a snapshot of the shelf from an
 * earlier start, the shelf and the view are shown from it at once, and the library's read then
 * brings the shelf in step; the view is chosen again only if the library turned out empty, or
 * not, against the snapshot, and nothing was routed meanwhile.
 * @param {Document} [doc]
 * @returns {Promise<void>} rejects when the library cannot be read
 */
export async function loadLibraryAndRoute(doc = document) {
  // Every action on a sarv goes through the page's own connection: a library the page cannot
  // open is unavailable, whatever the shelf worker could read.
  const loading = () => Promise.all([reloadLibrary(), libraryOpened()]);
  const snapshot = page.shelfSnapshot?.read() ?? null;
  if (snapshot === null) {
    await loading();
    await routeFromHash(doc);
    return;
  }
  state.librarySarvs = snapshot;
  actions.renderLibrary();
  const routing = routeFromHash(doc);
  const routed = state.routeToken;
  try {
    await loading();
  } catch (error) {
    // No card may stay that the library cannot back.
    state.librarySarvs = [];
    actions.renderLibrary();
    throw error;
  } finally {
    await routing;
  }
  if (routed === state.routeToken && (snapshot.length === 0) !== (state.librarySarvs.length === 0)) await routeFromHash(doc);
}

/**
 * Reloads the library when other pages change it, once per burst of messages.
 * @param {(handler: () => void) => void} [subscribe] the library channel's subscription
 */
export function reloadOnLibraryChange(subscribe = onLibraryChange) {
  let timer = null;
  subscribe(() => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      // A failed reload keeps the list as it was; the next change tries again.
      reloadLibrary().catch(() => {});
    }, libraryReloadDelay);
  });
}

/**
 * Binds routing to the hash and the page's navigation controls: the view links, the way back to
 * the progress card, the brand link and the now-playing bar.
 * @param {Document} [doc]
 */
export function bindNavigation(doc = document) {
  const byId = (id) => doc.getElementById(id);
  doc.defaultView.addEventListener('hashchange', () => routeFromHash(doc));
  byId('new-sarv-link').addEventListener('click', (event) => {
    // With a modifier held the browser opens the link its own way (a new tab or window).
    if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    actions.clearDraft();
    setStatusMessage('', false, doc);
    navigateTo('new', doc);
  });
  byId('generation-return').addEventListener('click', () => navigateTo('recording', doc));
  // The markup's "/" is the web site's home; inside the page the brand leads to the library.
  doc.querySelector('.brand').setAttribute('href', '#library');
  byId('now-playing-open').addEventListener('click', () => navigateTo('player', doc));
  byId('now-playing-toggle').addEventListener('click', () => {
    togglePlayback(page.audio).catch((error) => setStatusMessage(error?.message ?? String(error), true, doc));
  });
}

/**
 * Binds the buttons between the player and the reader: "Read & listen →" and "← Player". They
 * belong to the player's and the reader's markup, so the page listens for them by delegation.
 * @param {Document} [doc]
 */
export function bindReaderNavigation(doc = document) {
  doc.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('#read-listen, #reading-back') : null;
    if (!button) return;
    event.preventDefault();
    navigateTo(button.id === 'read-listen' ? 'reader' : 'player', doc);
  });
}
