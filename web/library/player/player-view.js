/**
 * The "player" view: the open sarv on the page's one audio element through its `SarvPlayer`,
 * with its deck, title, status line, download and speed.
 *
 * Page state read and written: `openRecord`, `openBlobs`, `openToken`, `downloadUrl`, `stopReading`; read:
 * `generatingId`, `isGenerating`, `currentView`, `librarySarvs`. Every awaited step of an open,
 * a refresh or a download preparation stops once `openToken` has moved on, so the player, reader,
 * deck and download always belong to the same sarv.
 */
import { getSections } from '../../pipeline/library/library.js';
import { startPlayback, togglePlayback } from '../../pipeline/playback/playback-controls.js';
import { whenPlaying, whenTimeMoves } from '../../pipeline/playback/sarv-player.js';
import { readSectionRuns } from '../../pipeline/sections/section-runs.js';
import { joinWavs, readyForJoining } from '../../pipeline/sections/section-audio.js';
import { contiguousBlobs } from '../../pipeline/sections/section-summary.js';
import { isShelfRecord } from '../../pipeline/library/shelf-records.js';
import { createCassette } from '../shelf/cassette.js';
import { safeFileName } from './downloads.js';
import { setStatusMessage } from '../frame/page-ops.js';
import { actions, page, state } from '../frame/page-state.js';
import { audioUnderWay } from './audio-under-way.js';
import { audioProblem, firstSectionCount, firstSectionPlays, sectionsToStartFrom } from './opening-sections.js';
import { partCount } from '../shelf/card-state.js';
import { claimsAudio, gapText, playbackStatusText, playFailureText, startPosition, unplayableTexts } from './player-rules.js';
import { knownPosition, positionWritten, savePosition, savePositionLater } from './position-saving.js';
import { wholeSarv } from './whole-sarv.js';

const byId = (id) => document.getElementById(id);

/** Revokes the download address and takes it off the link, which stays hidden until the next one. */
function forgetDownload() {
  if (state.downloadUrl) URL.revokeObjectURL(state.downloadUrl);
  state.downloadUrl = null;
  const link = byId('download');
  link.removeAttribute('href');
  link.hidden = true;
}

/**
 * The sections with those already open kept in their place: stored sections do not change, and
 * the kept ones carry what was readied for joining them.
 */
const keepOpenSections = (blobs) => blobs.map((blob, index) => (state.openBlobs[index]?.size === blob.size ? state.openBlobs[index] : blob));

/** Whether the player should expect no further sections of this sarv. */
const isFinished = (record) => record.id !== state.generatingId;

/**
 * Opens a sarv in the player with every section recorded so far (a long sarv with its first
 * sections, then the rest once it plays). A sarv that claims no recorded
 * section cannot be opened: nothing changes then. One whose stored audio is missing or cannot be
 * played is shown without audio, with a sentence that says why in the player's status line.
 * A sarv no longer stored is not opened.
 * @param {object} given the sarv's whole record, or the shelf's record of it
 * @param {{autoplay?: boolean, navigate?: boolean}} [options]
 * @returns {Promise<void>} rejects when the sections cannot be read
 */
export function openSarv(given, options = {}) {
  const reopening = given.id === state.openRecord?.id;
  const opening = openInPlayer(given, options, reopening);
  // The sarv open until now keeps its position, stored once this one's audio is under way: the
  // write of a long record would hold up the first sound.
  if (!reopening) savePositionLater(opening);
  return opening;
}

async function openInPlayer(given, { autoplay = true, navigate = true }, reopening) {
  const token = ++state.openToken;
  // What the sarv open until now still does in the background waits: this open comes first.
  stopReadingTheRest();
  page.player.stopReadying();
  // The first section's header is checked as soon as it is read, while the record and the audio load.
  const firstRead = getSections(given.id, firstSectionCount);
  // A sarv's record is read after its position is written: reopened, or left a moment ago.
  const written = reopening ? savePosition() : positionWritten(given.id);
  // The record's read waits behind every write of the library begun before it (a position stored
  // at a pause, say), and taking in a long record's text and parts holds the page's thread: an
  // open from the shelf at a position the page knows starts from the shelf's record, and reads
  // the whole one once the audio is under way.
  const known = isShelfRecord(given) ? knownPosition(given.id) : undefined;
  let recordRead = null;
  const wholeRecord = () => {
    recordRead ??= written.then(() => wholeSarv(given));
    return recordRead;
  };
  // Only the start of playback waits for the check (a read that may queue behind the library's
  // writes). A failed read of the sections fails the open below.
  const firstChecked = firstRead.then((chunks) => firstSectionPlays(contiguousBlobs(chunks)), () => false);
  const [starting, firstChunks] = await Promise.all([known === undefined ? wholeRecord() : { ...given, position: known }, firstRead]);
  if (token !== state.openToken || starting === null) return;
  const position = startPosition(starting);
  // Reading a sarv's sections costs a little for each: a long one starts from its first sections
  // (or, resumed further in, from those that reach past its starting point), and the rest are read
  // while it plays.
  // A finished sarv's stored length is its sections' length: one resumed far in reads only its last ones.
  const finished = isFinished(starting) && starting.status === 'ready';
  const { chunks, sections, startsEarly } = await sectionsToStartFrom(starting, firstChunks, position, { finished });
  const blobs = contiguousBlobs(chunks);
  if (token !== state.openToken || (blobs.length === 0 && !claimsAudio(starting))) return;
  const problem = audioProblem(blobs);
  // Nothing plays for these, so they wait for the record: one no longer stored is not opened.
  const record = problem ? await wholeRecord() : starting;
  if (token !== state.openToken || record === null) return;
  showOpenSarv(record, blobs, problem);
  if (problem) {
    showWithoutAudio(record, chunks, navigate);
    return;
  }
  // Known once every section is read: at once, or when the rest have been.
  if (!startsEarly) state.playbackProblem = gapText(record, partCount(record), blobs.length);
  // A finished sarv opened with its first sections shows its whole length all the same.
  const length = startsEarly && finished ? record.duration : NaN;
  // A seek beyond the sections read so far reads those that reach it, as an open there would.
  const readUpTo = async (seconds) => (await sectionsToStartFrom(starting, firstChunks, seconds, { finished })).sections;
  await page.player.open(sections, { done: !startsEarly && isFinished(record), position, autoplay: false, length, readUpTo });
  if (token !== state.openToken) return;
  const firstPlays = await firstChecked;
  if (token !== state.openToken) return;
  if (!firstPlays) {
    // Nothing has played: it is shown as any sarv whose audio is damaged.
    const whole = await wholeRecord();
    if (token !== state.openToken) return;
    if (whole === null) return closeSarv();
    showOpenSarv(whole, blobs, unplayableTexts.damaged);
    showWithoutAudio(whole, chunks, navigate);
    return;
  }
  if (autoplay) page.player.start().catch(showPlayFailure);
  // Laying out the reader's text and showing the player view would hold up the element's load
  // and its first sound on the page's thread: they follow once the audio is under way.
  await audioUnderWay(page.audio, page.player);
  if (token !== state.openToken) return;
  // The shelf's record has all that the player view shows; only the reader waits for the text.
  const fromShelf = isShelfRecord(record);
  if (!fromShelf) page.readerView?.set(record, chunks);
  page.setMediaMetadata(record);
  renderPlaybackStatus();
  if (navigate) actions.navigateTo('player');
  actions.renderLibrary();
  const open = fromShelf ? wholeOpenRecord(await wholeRecord(), record, token) : record;
  if (!open) return;
  // A load begun since (a seek right after the open) has the page's thread, the database and the
  // browser's Blob registry first: the reader's layout from the whole record and the rest's read
  // wait for its sound.
  await loadUnderWay();
  if (token !== state.openToken) return;
  if (fromShelf) page.readerView?.set(open, chunks);
  // What the sarv before this one left, its audio and its reader, is garbage by now.
  page.collectGarbage?.();
  // The rest of the sections and the download's join wait until the audio has started, so that
  // neither holds up the first sound.
  whenPlaying(page.audio, !page.audio.paused)
    .then(() => token === state.openToken && startsEarly && readTheRest(open, chunks, token))
    .then(() => token === state.openToken && prepareDownload(open, token))
    .catch((error) => setStatusMessage(error.message, true));
}

// How long the work after an open waits at most for a load begun since: a seek that waits for
// sections still being recorded may wait long.
const loadPatienceMs = 1000;

/**
 * Resolves once the player's audio is under way: a load has its sound (or `loadPatienceMs` have
 * passed), and a loaded source that plays has its time moving.
 */
function loadUnderWay() {
  if (page.player.replacing) return Promise.race([audioUnderWay(page.audio, page.player), new Promise((resolve) => setTimeout(resolve, loadPatienceMs))]);
  return page.audio.paused ? Promise.resolve() : whenTimeMoves(page.audio);
}

/** Puts a sarv in the player: its record, its sections (none when they cannot play) and its deck. */
function showOpenSarv(record, blobs, problem) {
  page.player.clear();
  state.openRecord = record;
  state.openBlobs = problem ? [] : blobs;
  state.playbackProblem = problem;
  forgetDownload();
  byId('player-panel').hidden = false;
  const title = byId('playing-title');
  title.textContent = record.title ?? '';
  title.title = title.textContent;
  byId('deck-sarv').replaceChildren(createCassette(document, record, () => playSarv(record)));
}

/** Shows the open sarv with no audio: the player's status line says why. */
function showWithoutAudio(record, chunks, navigate) {
  page.readerView?.set(record, chunks);
  page.audio.removeAttribute('src');
  page.audio.load();
  page.setMediaMetadata(null);
  renderPlaybackStatus();
  if (navigate) actions.navigateTo('player');
  actions.renderLibrary();
}

/**
 * Puts the whole record in place of the shelf's one that an open started from, with the position
 * listened to since; null when the open was overtaken, or the sarv was removed meanwhile by
 * another page (it is closed then).
 */
function wholeOpenRecord(whole, starting, token) {
  if (token !== state.openToken) return null;
  if (whole === null) {
    closeSarv();
    return null;
  }
  if (state.openRecord === starting) state.openRecord = { ...whole, position: starting.position };
  return state.openRecord;
}

/** Ends the reading of the open sarv's later sections, if one is under way. */
function stopReadingTheRest() {
  state.stopReading?.();
  state.stopReading = null;
}

/**
 * Gives the player and the reader every section of a sarv that was opened with its first ones.
 * The rest are read and joined in a worker of their own, so that the thousands of Blobs this
 * makes are released with it instead of staying registered with the browser.
 */
async function readTheRest(record, firstChunks, token) {
  const from = state.openBlobs.length;
  const reading = readSectionRuns(record.id, from);
  state.stopReading = reading.stop;
  const rest = await reading.result;
  if (!rest || token !== state.openToken) return;
  state.stopReading = null;
  state.openBlobs = [...state.openBlobs, ...rest.sections];
  page.readerView?.update([...firstChunks.filter((chunk) => chunk.index < from), ...rest.chunks]);
  state.playbackProblem = gapText(record, partCount(record), state.openBlobs.length) ?? state.playbackProblem;
  await page.player.update(state.openBlobs, isFinished(record));
  renderPlaybackStatus();
}

/**
 * What every play control of a sarv does (a card's Play, a cassette, Listen now): record it when
 * nothing is recorded yet, play or pause it when it is open, otherwise open and play it.
 * Failures show in the status line.
 * @param {import('../../pipeline/library/library-store.js').SarvRecord} record
 * @returns {Promise<void>}
 */
export async function playSarv(record) {
  try {
    if (!claimsAudio(record)) {
      if (!state.isGenerating) await actions.continueSarv(record);
      return;
    }
    const audio = page.audio;
    if (state.openRecord?.id === record.id && audio.getAttribute('src')) {
      if (state.currentView === 'player') {
        await togglePlayback(audio);
      } else {
        actions.navigateTo('player');
        await startPlayback(audio);
      }
      return;
    }
    await openSarv(record, { autoplay: true, navigate: true });
  } catch (error) {
    setStatusMessage(error.message, true);
  }
}

/**
 * Gives the open sarv's newly stored sections to the player and the reader without interrupting
 * playback; a playback waiting at the end plays on.
 * @param {import('../../pipeline/library/library-store.js').SarvRecord} record the run's live record
 * @returns {Promise<void>}
 */
export async function refreshOpenSarv(record) {
  if (state.openRecord?.id !== record.id) return;
  const token = state.openToken;
  const chunks = await getSections(record.id);
  if (token !== state.openToken) return;
  const blobs = keepOpenSections(contiguousBlobs(chunks));
  // The live position wins over the one the run last read from storage.
  const live = { ...record, position: state.openRecord.position };
  state.openRecord = live;
  state.openBlobs = blobs;
  page.readerView?.update(chunks);
  await page.player.update(blobs, isFinished(live));
  renderPlaybackStatus();
  // The run that finished the sarv ends here: its audio can now be downloaded.
  if (token === state.openToken && live.status === 'ready' && !state.downloadUrl) await prepareDownload(live, token);
}

/**
 * Points the Download link at the joined audio of a ready open sarv; hides it for any other.
 * Exactly one download URL is alive at a time.
 * @param {import('../../pipeline/library/library-store.js').SarvRecord} record
 * @param {number} [token] the open this preparation belongs to
 * @returns {Promise<void>}
 */
export async function prepareDownload(record, token = state.openToken) {
  if (record.status !== 'ready') byId('download').hidden = true;
  if (record.status !== 'ready' || token !== state.openToken) return;
  const sections = state.openBlobs;
  // A few sections at a time, so that building the file of a long sarv never freezes the page.
  if (!(await readyForJoining(sections, { wanted: () => token === state.openToken }))) return;
  const blob = await joinWavs(sections);
  if (token !== state.openToken || state.openRecord?.id !== record.id) return;
  forgetDownload();
  state.downloadUrl = URL.createObjectURL(blob);
  const link = byId('download');
  link.href = state.downloadUrl;
  link.download = `${safeFileName(record.title)}.wav`;
  link.hidden = false;
}

/**
 * The status lines of the player and the reader, and the Download link's visibility; the page's
 * `SarvPlayer` calls it on every change.
 */
export function renderPlaybackStatus() {
  const open = state.openRecord;
  if (!open) return;
  const listed = state.librarySarvs.find((record) => record.id === open.id) ?? open;
  const problem = state.playbackProblem;
  const text = problem ?? playbackStatusText(listed, { waiting: Boolean(page.player?.waiting), generatingId: state.generatingId });
  for (const line of [byId('playback-status'), byId('reading-buffer-status')]) {
    if (!line) continue;
    line.textContent = text;
    line.classList.toggle('error', Boolean(problem));
  }
  // Shown only with an address of this sarv's complete audio (set by prepareDownload).
  byId('download').hidden = listed.status !== 'ready' || !state.downloadUrl;
  actions.renderNowPlaying();
}

/**
 * What the page's `SarvPlayer` calls when the audio element refuses a play that the player
 * started: the reason shows in the player's status line until the audio plays.
 * @param {unknown} error
 */
export function showPlayFailure(error) {
  const text = playFailureText(error);
  if (!text || !state.openRecord) return;
  state.playbackProblem = text;
  renderPlaybackStatus();
  const token = state.openToken;
  page.audio.addEventListener(
    'playing',
    () => {
      if (token !== state.openToken || state.playbackProblem !== text) return;
      state.playbackProblem = null;
      renderPlaybackStatus();
    },
    { once: true },
  );
}

/**
 * Closes the open sarv: any open in flight stops, the audio element is emptied, and the player,
 * the reader, the media controls and the download forget it.
 */
export function closeSarv() {
  state.openToken++;
  stopReadingTheRest();
  page.player.clear();
  page.audio.removeAttribute('src');
  page.audio.load();
  state.openRecord = null;
  state.openBlobs = [];
  state.playbackProblem = null;
  byId('player-panel').hidden = true;
  page.setMediaMetadata(null);
  page.readerView?.clear();
  forgetDownload();
  page.collectGarbage?.();
}

/**
 * Applies a chosen speed to the player and keeps it with the preferences.
 * @param {HTMLSelectElement} select `speed`
 */
export function bindSpeedSelect(select) {
  select.addEventListener('change', () => {
    page.player.rate = Number(select.value);
    actions.savePreferences();
  });
}
