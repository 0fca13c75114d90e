/**
 * The library page ("app.html"): runs the start-up order and nothing else. Every module is given
 * what it needs here; modules reach each other only through the page state's late-bound actions.
 */
import '../polyfills.js';
import { insideApp } from '../bridge/host.js';
import { listShelfSarvs, patchSarv } from '../pipeline/library/library.js';
import { bindMediaSession } from '../pipeline/playback/media-session.js';
import { SarvPlayer } from '../pipeline/playback/sarv-player.js';
import { createShelfReader } from '../pipeline/library/shelf-reader.js';
import { SpeechEngine } from '../speech/speech-engine.js';
import { bindAppearanceSelect } from './frame/appearance.js';
import { warmAudioSystem } from '../pipeline/playback/audio-system-warmup.js';
import { collectWhenIdle } from './frame/idle-collection.js';
import { createCassette } from './shelf/cassette.js';
import { applyDraft, clearDraft, hasDraft, importUrlIntoDraft, scheduleVoicePrepare, setupComposer, updateEstimate } from './composer/composer.js';
import { GenerationPanel } from './making/generation-panel.js';
import { storeLeftPositions } from './player/left-positions.js';
import { bindPlayingMarks, renderLibrary, syncPlayingState } from './shelf/library-list.js';
import { bindMakeForm, continueSarv, guardUnloadDuringRun, makeSarv, stopGeneration, stopRunOf } from './making/making.js';
import { pageIsIdle, setStatusMessage } from './frame/page-ops.js';
import { actions, bindActions, page } from './frame/page-state.js';
import { setupOfflineSupport, setupUpdateBanner } from './frame/page-duties.js';
import { setupPdfImport } from './composer/pdf-import.js';
import { bindPlayerControls } from './player/player-transport.js';
import {
  bindSpeedSelect,
  closeSarv,
  openSarv,
  playSarv,
  prepareDownload,
  refreshOpenSarv,
  renderPlaybackStatus,
  showPlayFailure,
} from './player/player-view.js';
import { bindPositionSaving, savePosition } from './player/position-saving.js';
import { ReaderView } from './reader/reader-view.js';
import {
  bindNavigation,
  bindReaderNavigation,
  dropFromLibrary,
  loadLibraryAndRoute,
  navigateTo,
  reloadLibrary,
  reloadOnLibraryChange,
  renderNowPlaying,
  routeFromHash,
  showView,
} from './frame/routing.js';
import {
  applyProviderUi,
  bindSettings,
  currentProviderConfig,
  fillStoredKey,
  loadPreferences,
  readPreferences,
  savePreferences,
} from './settings/settings.js';
import { pageStorage } from './frame/preferences.js';
import { createShelfSnapshot, flushSnapshotOnLeaving } from './shelf/shelf-snapshot.js';

// 1. Host detection comes before every other step: the style sheet hides the web-only parts
//    under [data-platform=mac] from the first moment.
page.inApp = insideApp();
if (page.inApp) document.documentElement.dataset.platform = 'mac';
document.documentElement.dataset.host = page.inApp ? 'app' : 'browser';

bindActions({
  showView,
  navigateTo,
  routeFromHash,
  renderNowPlaying,
  reloadLibrary,
  dropFromLibrary,
  readPreferences,
  savePreferences,
  currentProviderConfig,
  applyProviderUi,
  fillStoredKey,
});
bindActions({ clearDraft, updateEstimate, scheduleVoicePrepare, importUrlIntoDraft });
bindActions({ makeSarv, continueSarv, stopGeneration, stopRunOf });
bindActions({
  renderLibrary,
  syncPlayingState,
  createCassette,
  openSarv,
  playSarv,
  prepareDownload,
  refreshOpenSarv,
  renderPlaybackStatus,
  savePosition,
  closeSarv,
});

// 2. Page-wide objects, in order: the shelf's reading (its worker, which reads the library) and
//    snapshot, speech engine, player, player controls, media session, update banner and
//    offline support, reader view, generation panel.
page.readShelf = createShelfReader({
  makeWorker: () => new Worker(new URL('../pipeline/library/shelf.worker.js', import.meta.url), { type: 'module' }),
  readHere: listShelfSarvs,
});
page.shelfSnapshot = createShelfSnapshot(pageStorage(), () => document.visibilityState === 'hidden');
flushSnapshotOnLeaving(page.shelfSnapshot, window, document);
page.engine = SpeechEngine();
page.audio = document.getElementById('audio');
page.player = new SarvPlayer(page.audio, {
  onChange: () => actions.renderPlaybackStatus(),
  onError: showPlayFailure,
});
bindPlayerControls(page.audio, document.getElementById('player-panel'));
page.setMediaMetadata = bindMediaSession(page.audio);
setupUpdateBanner({ idle: pageIsIdle });
setupOfflineSupport({ idle: pageIsIdle });
page.readerView = new ReaderView({ document, audio: page.audio });
page.collectGarbage = () => collectWhenIdle(window);
page.generationPanel = new GenerationPanel({
  document,
  onStop: stopGeneration,
  onResume: continueSarv,
  onPlay: (record) => actions.playSarv(record),
});

// 3. Routing: hashchange, navigation handlers, brand link.
bindNavigation();
bindReaderNavigation();

// 4. Preferences into the settings controls; the player's rate from the speed setting.
loadPreferences();

// 5. Handlers: settings, composer, PDF import, import form, position saving, appearance select,
//    Make form; the beforeunload guard.
bindSettings();
bindAppearanceSelect();
setupComposer();
setupPdfImport({ apply: applyDraft, hasDraft });
bindPositionSaving(page.audio);
bindSpeedSelect(document.getElementById('speed'));
bindPlayingMarks(page.audio);
bindMakeForm(document);
guardUnloadDuringRun(window);

// 6. The library change listener.
reloadOnLibraryChange();

// 7. Provider interface and the stored key.
applyProviderUi();
fillStoredKey();

// 8. The positions a page left before could not store, then the first library load and routing.
try {
  const storingLeft = storeLeftPositions(pageStorage(), patchSarv);
  if (storingLeft) await storingLeft;
  await loadLibraryAndRoute();
} catch {
  setStatusMessage('Browser storage is unavailable. Try a regular browser window with storage enabled.', true);
  showView('new');
}

// 9. The audio system, started while the page is idle rather than at the first play. The page
//    makes no media player before its first open: one made at start costs the page's later work
//    more than it saves that open.
warmAudioSystem(window);
