/**
 * The library page's views and their addresses: which regions a view shows, the hash routing,
 * the navigation links, the now-playing bar and the reload of the library list.
 *
 * Reads and writes `state.currentView`, `state.routeToken` and `state.librarySarvs`; reads
 * `state.openRecord` and `state.isGenerating`.
 */
import { listSarvs, onLibraryChange } from '../pipeline/library.js';
import { isPlaying, togglePlayback } from '../pipeline/playback-controls.js';
import { setStatusMessage } from './page-ops.js';
import { actions, page, state } from './page-state.js';
import { fallbackView, hashForView, sarvRouteFor } from './route-hash.js';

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
  if (!focus) return;
  doc.defaultView.scrollTo({ top: 0, left: 0, behavior: 'instant' });
  const heading = doc.querySelector(viewHeadings[view]);
  heading.tabIndex = -1;
  heading.focus({ preventScroll: true });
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
  const route = sarvRouteFor(hash, state.librarySarvs);
  if (route) {
    if (route.record.id !== state.openRecord?.id) {
      try {
        await actions.openSarv(route.record, { autoplay: false, navigate: false });
      } catch (error) {
        setStatusMessage(error?.message ?? String(error), true, doc);
        showView('new', true, doc);
        return;
      }
    }
    if (token === state.routeToken) showView(route.view, true, doc);
    return;
  }
  if (hash === '#recording' && page.generationPanel.hasSarv) {
    showView('recording', true, doc);
    return;
  }
  showView(fallbackView(hash, state.librarySarvs.length), true, doc);
}

/**
 * Loads the library into `state.librarySarvs` and redraws the shelf; failures reach the caller.
 * @returns {Promise<void>}
 */
export async function reloadLibrary() {
  state.librarySarvs = await listSarvs();
  actions.renderLibrary();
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
