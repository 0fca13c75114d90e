/**
 * In-page helpers for the shelf and player tests: the library page's own player panel markup
 * (read from the page's source) with a shelf, the page modules that draw them, and the rest of
 * the page stood in for by actions that record their calls. Importing it sets `window.shelf`.
 */
import * as library from '/web/pipeline/library/library.js';
import { sectionWav, until as untilWithin } from '/tests/browser/pages/player-fixture.js';
import { SarvPlayer } from '/web/pipeline/playback/sarv-player.js';
import { createCassette } from '/web/library/shelf/cassette.js';
import { bindPlayingMarks, renderLibrary, syncPlayingState } from '/web/library/shelf/library-list.js';
import { actions, bindActions, page, state } from '/web/library/frame/page-state.js';
import { bindPlayerControls } from '/web/library/player/player-transport.js';
import { bindPositionSaving, noteStoredPositions, savePosition } from '/web/library/player/position-saving.js';
import { toShelfRecord } from '/web/pipeline/library/shelf-records.js';
import { dropFromLibrary } from '/web/library/frame/routing.js';
import {
  bindSpeedSelect,
  closeSarv,
  openSarv,
  playSarv,
  prepareDownload,
  refreshOpenSarv,
  renderPlaybackStatus,
  showPlayFailure,
} from '/web/library/player/player-view.js';

/** A sarv record with every field the library page writes; `fields` replace any of them. */
export function sarvRecord(fields = {}) {
  return {
    id: crypto.randomUUID(),
    title: 'A sarv',
    text: 'Some text.',
    source: '',
    provider: 'local',
    voice: 'af_heart',
    voiceName: 'Heart',
    model: 'hexgrad/Kokoro-82M',
    parts: ['Some text.'],
    completed: 0,
    duration: 0,
    position: 0,
    status: 'paused',
    error: '',
    created: Date.now(),
    ...fields,
  };
}

/**
 * Stores a sarv through the library store: its record, then a section WAV of `seconds` for each
 * index of `sections`. Returns the record as stored (with its summary).
 * @param {object} fields
 * @param {number[]} [sections] indices to store
 * @param {number} [seconds] length of each section
 */
export async function storeSarv(fields, sections = [], seconds = 0.5) {
  let stored = sarvRecord(fields);
  await library.putSarv(stored);
  for (const index of sections) stored = await library.saveSection(stored, index, sectionWav(seconds, index));
  return stored;
}

/** Resolves when `predicate` holds, checked every frame; generous, for a busy machine. */
export const until = (predicate, label) => untilWithin(predicate, label, 15000);

/** Puts the shelf and the page's own player panel into the test page and binds the modules. */
export async function setUpShelfPage() {
  const markup = await (await fetch('/web/library/index.html')).text();
  const source = new DOMParser().parseFromString(markup, 'text/html');
  const listen = document.createElement('section');
  listen.id = 'listen-view';
  listen.append(document.adoptNode(source.getElementById('player-panel')));
  const shelf = document.createElement('section');
  shelf.id = 'shelf';
  shelf.innerHTML = '<h2>Shelf</h2><div id="library"></div>';
  const reading = document.createElement('p');
  reading.id = 'reading-buffer-status';
  const message = document.createElement('p');
  message.id = 'message';
  document.getElementById('audio').remove();
  document.body.append(message, listen, shelf, reading);

  const calls = [];
  const record = (name) => (...args) => calls.push({ name, args: JSON.parse(JSON.stringify(args)) });
  page.audio = document.getElementById('audio');
  page.player = new SarvPlayer(page.audio, {
    onChange: () => renderPlaybackStatus(),
    onError: (error) => {
      calls.push({ name: 'playError', args: [error.message] });
      showPlayFailure(error);
    },
  });
  page.setMediaMetadata = (sarv) => calls.push({ name: 'setMediaMetadata', args: [sarv ? sarv.title : null] });
  page.readerView = {
    set: (sarv, chunks) => calls.push({ name: 'reader.set', args: [sarv.id, chunks.map((chunk) => chunk.index)] }),
    update: (chunks) => calls.push({ name: 'reader.update', args: [chunks.map((chunk) => chunk.index)] }),
    clear: record('reader.clear'),
  };
  page.generationPanel = { hasSarv: false, remove: record('generationPanel.remove') };
  bindActions({
    renderLibrary: () => renderLibrary(),
    syncPlayingState: () => syncPlayingState(),
    createCassette,
    openSarv,
    playSarv,
    refreshOpenSarv,
    renderPlaybackStatus,
    savePosition,
    closeSarv,
    showView: (view) => {
      state.currentView = view;
    },
    navigateTo: (view) => {
      calls.push({ name: 'navigateTo', args: [view] });
      state.currentView = view;
    },
    renderNowPlaying: () => {},
    reloadLibrary: async () => {
      calls.push({ name: 'reloadLibrary', args: [] });
      state.librarySarvs = await library.listSarvs();
      noteStoredPositions(state.librarySarvs);
      renderLibrary();
    },
    dropFromLibrary: async (id) => {
      calls.push({ name: 'dropFromLibrary', args: [id] });
      await dropFromLibrary(id);
    },
    continueSarv: record('continueSarv'),
    stopGeneration: record('stopGeneration'),
    savePreferences: record('savePreferences'),
  });
  bindPlayerControls(page.audio, document.getElementById('player-panel'));
  bindPositionSaving(page.audio);
  bindPlayingMarks(page.audio);
  bindSpeedSelect(document.getElementById('speed'));
  return { calls };
}

/** Loads the library as the page would and draws the shelf. */
export async function reload() {
  await actions.reloadLibrary();
}

/**
 * Records every worker the page starts from now on, each with `ended` once terminated; with
 * `held`, no worker receives its request, as if it were still going through thousands of sections.
 * @returns {{workers: Worker[], restore: () => void}}
 */
export function watchWorkers({ held = false } = {}) {
  const workers = [];
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      this.ended = false;
      workers.push(this);
    }
    postMessage(...args) {
      if (!held) super.postMessage(...args);
    }
    terminate() {
      this.ended = true;
      super.terminate();
    }
  };
  return { workers, restore: () => (window.Worker = PageWorker) };
}

/** Two stored sarvs on a fresh shelf, the first of them open and half a second into its audio. */
async function playingFirstOfTwo() {
  const first = await storeSarv({ title: 'First', status: 'ready', created: 1 }, [0, 1], 1);
  const second = await storeSarv({ title: 'Second', status: 'ready', created: 2 }, [0], 0.5);
  await reload();
  await actions.openSarv(first);
  await until(() => page.audio.currentTime > 0.5, 'the first sarv half a second in');
  return { first, second };
}

window.shelf = {
  library,
  state,
  page,
  actions,
  storeSarv,
  sarvRecord,
  toShelfRecord,
  sectionWav,
  until,
  setUpShelfPage,
  reload,
  prepareDownload,
  watchWorkers,
  playingFirstOfTwo,
};
