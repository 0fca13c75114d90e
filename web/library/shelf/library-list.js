/**
 * The shelf of the "library" view: one card per sarv, brought in step with `librarySarvs` whenever
 * the library or a run changes, and the marks of the open sarv kept in step with the audio element
 * between redraws.
 *
 * Page state read: `currentView`, `librarySarvs`, `openRecord`, `generatingId`, `isGenerating`,
 * `recordedElsewhere`.
 */
import { platformWords } from '../../bridge/platform-words.js';
import { deleteSarv } from '../../pipeline/library/library.js';
import { askConfirmation, setStatusMessage } from '../frame/page-ops.js';
import { actions, page, state } from '../frame/page-state.js';
import { drawCards } from './shelf-cards.js';
import { downloadBlob, safeFileName } from '../player/downloads.js';
import { wholeSarv } from '../player/whole-sarv.js';

/** Audio element events after which the playing marks may be out of step. */
const playingEvents = ['playing', 'pause', 'waiting', 'ended', 'emptied', 'timeupdate', 'bufferchange'];

/**
 * New cards drawn in one task. A screenful shows at once; a large library fills in over the next
 * tasks, each short enough to keep the window answering.
 */
const cardsPerTask = 100;

/**
 * New cards drawn into an empty shelf before its first frame: more than a window shows, few
 * enough that the shelf's first view does not wait for the style and layout of many cards.
 */
const cardsAtOnce = 12;

/** The pending drawing of the rest of each document's shelf. */
const pendingDrawings = new WeakMap();

/** Runs a card's action so that no failure escapes its click handler. */
function guarded(operation) {
  return (record) => {
    Promise.resolve()
      .then(() => operation(record))
      .catch((error) => console.error(error));
  };
}

const cardActions = {
  play: guarded((record) => actions.playSarv(record)),
  stop: guarded(() => actions.stopGeneration()),
  resume: guarded((record) => actions.continueSarv(record)),
  saveText: guarded((record) => saveSarvText(record)),
  remove: guarded((record) => removeSarv(record)),
};

/**
 * Draws the shelf from `librarySarvs`: hidden when the library is empty, otherwise one card per
 * sarv, newest first; only the cards whose sarv changed are drawn anew.
 * @param {Document} [doc]
 */
export function renderLibrary(doc = document) {
  actions.showView(state.currentView);
  drawShelf(doc);
  page.shelfSnapshot?.keep(state.librarySarvs);
}

function drawShelf(doc) {
  clearTimeout(pendingDrawings.get(doc));
  pendingDrawings.delete(doc);
  const shelf = doc.getElementById('shelf');
  const list = doc.getElementById('library');
  shelf.hidden = state.librarySarvs.length === 0;
  const known = {
    generatingId: state.generatingId,
    isGenerating: state.isGenerating,
    openId: state.openRecord?.id ?? null,
    recordedElsewhere: state.recordedElsewhere,
  };
  const budget = list.childElementCount === 0 ? cardsAtOnce : cardsPerTask;
  const complete = drawCards(list, state.librarySarvs, known, cardActions, budget);
  if (!complete) {
    pendingDrawings.set(
      doc,
      setTimeout(() => {
        try {
          drawShelf(doc);
        } catch (error) {
          console.error(error);
        }
      }),
    );
  }
  if (!shelf.hidden) syncPlayingState(doc);
}

/** Playing as the shelf shows it: sound is coming out now, not merely intended. */
function audioIsPlaying(audio) {
  return Boolean(audio) && !audio.paused && !audio.ended && audio.readyState >= 3;
}

function labelCassette(cassette, playing, title) {
  if (cassette?.tagName === 'BUTTON') cassette.setAttribute('aria-label', `${playing ? 'Pause' : 'Play'} ${title}`);
}

/**
 * Brings the playing marks of the deck and of the open sarv's card in step with the audio
 * element, without rebuilding anything.
 * @param {Document} [doc]
 */
export function syncPlayingState(doc = document) {
  actions.renderNowPlaying();
  const { audio } = page;
  const playing = audioIsPlaying(audio);
  const open = state.openRecord;
  const title = open?.title ?? '';

  const deck = doc.getElementById('deck-sarv');
  if (deck) {
    deck.classList.toggle('is-playing', playing);
    if (open) labelCassette(deck.querySelector('.cassette'), playing, title);
  }

  const list = doc.getElementById('library');
  if (!list) return;
  // Only the open card and the ones still marked need a look. They are found among the shelf's
  // own children: a selector would walk every node of every card, on each redraw and each
  // `timeupdate`.
  const marked = [];
  for (const card of list.children) {
    const { classList } = card;
    if (classList.contains('active') || classList.contains('is-playing') || (open !== null && card.dataset.article === open.id)) marked.push(card);
  }
  for (const card of marked) {
    const isOpen = open !== null && card.dataset.article === open.id;
    card.classList.toggle('active', isOpen);
    card.classList.toggle('is-playing', isOpen && playing);
    if (!isOpen) continue;
    const time = audio?.currentTime ?? 0;
    const bar = card.querySelector('.listening-progress');
    if (bar) bar.value = Math.min(100, (time / Number(bar.dataset.duration)) * 100) || 0;
    const play = card.querySelector('.sarv-play');
    if (play) play.textContent = playing ? 'Pause' : time > 1 && !audio?.ended ? 'Resume' : 'Play';
    labelCassette(card.querySelector('.cassette'), playing, title);
  }
}

/**
 * Keeps the playing marks in step with the audio element's events.
 * @param {HTMLMediaElement} audio
 * @param {Document} [doc]
 */
export function bindPlayingMarks(audio, doc = document) {
  const sync = () => {
    try {
      syncPlayingState(doc);
    } catch (error) {
      console.error(error);
    }
  };
  for (const event of playingEvents) audio.addEventListener(event, sync);
}

/**
 * Saves the sarv's text as a plain-text file named after its title; nothing for a sarv no longer
 * stored.
 * @param {{id: string, title: string, text?: string}} record the shelf's record or the whole one
 */
export async function saveSarvText(record) {
  const whole = await wholeSarv(record);
  if (whole) downloadBlob(new Blob([whole.text ?? ''], { type: 'text/plain' }), `${safeFileName(whole.title)}.txt`);
}

/**
 * Removes a sarv and its audio once the user agrees. The open sarv is closed first, so no
 * player, reader or download keeps pointing at what is about to go.
 * @param {{id: string, title: string}} record
 */
export async function removeSarv(record) {
  const place = page.inApp ? platformWords.computer : 'browser';
  const agreed = await askConfirmation(`Remove “${record.title}” and its audio from this ${place}?`, 'Remove');
  if (!agreed) return;
  if (state.generatingId === record.id) {
    // A run began on this sarv while the question was open. Deleting under it would let its next
    // stored section write the record back, a sarv without its text's audio.
    await actions.stopRunOf(record.id);
    setStatusMessage('');
  }
  if (state.openRecord?.id === record.id) actions.closeSarv();
  page.generationPanel?.remove(record.id);
  if (state.currentView === 'recording' && !page.generationPanel?.hasSarv) actions.navigateTo('library');
  await deleteSarv(record.id);
  await actions.dropFromLibrary(record.id);
}
