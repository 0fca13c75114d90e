/**
 * Making and continuing sarvs: Make turns the composer's draft into a stored sarv after its
 * checks and questions, and a generation run records the sections still missing, storing each
 * one as soon as it is made, so that a run that stops keeps what it made.
 *
 * Page state written: isGenerating, generatingId, runAbort, runFinished, isSubmitting, preparedEngine.
 * Read: isImporting, draftToken, importedUrl, librarySarvs, currentView, openRecord.
 */
import { runGeneration } from '../../pipeline/sections/generation-scheduler.js';
import { getSections, putSarv, saveSection, updateSarv } from '../../pipeline/library/library.js';
import { isSarvRemoved, SarvRemovedError } from '../../pipeline/library/library-store.js';
import { recordIfFree } from '../../pipeline/library/recording-locks.js';
import { buildProviderRequest, fetchProviderSection, kokoroModel, providerLabel, voiceNameFor } from '../../pipeline/remote-voices/remote-voices.js';
import { encodeWav } from '../../pipeline/sections/section-audio.js';
import { planSections } from '../../pipeline/sections/section-planning.js';
import { sectionSummary } from '../../pipeline/sections/section-summary.js';
import { toShelfRecord } from '../../pipeline/library/shelf-records.js';
import { maxTextLabel, maxTextLength } from '../../pipeline/sections/text-limits.js';
import { normalizeEngine } from '../../speech/engine-choice.js';
import { askConfirmation, openDialog, setMakeLabel, setStatusMessage, showMessageAbout } from '../frame/page-ops.js';
import { actions, page, state } from '../frame/page-state.js';
import { keyChangeEvent } from '../settings/provider-keys.js';
import { wholeSarv } from '../player/whole-sarv.js';

/** The Web Lock that lets one page or tab of the origin run at a time. */
export const generationLockName = 'lumaro-generation';

const minTextLength = 20;
const wordsPerMinute = 160;
const audioBytesPerSecond = 48000;
const sectionRate = 24000;

const texts = {
  makeOffline: 'Reconnect to make a new sarv. Saved sarvs are available offline.',
  continueOffline: 'Reconnect to continue making this sarv.',
  textLength: `Use between ${minTextLength} and ${maxTextLabel} characters.`,
  notSaved: 'Could not save to browser storage. Check available space or exit private browsing.',
  otherTab: 'Another tab is generating audio. Finish or stop that listen first.',
  stopped: 'Stopped. Completed sections are saved.',
  storageFull: 'Browser storage is full. Download and remove older listens, then continue.',
  storageUnavailable: 'Browser storage is unavailable. Your text has been restored below; free space before trying again.',
};

const byId = (id) => document.getElementById(id);
const dataSaverOn = () => navigator.connection?.saveData === true;

/**
 * Asks before a sarv that may not fit into the browser's storage. Browsers that report no
 * estimate are not asked about.
 * @param {string} text
 * @returns {Promise<boolean>} whether to go on
 */
export async function confirmStorageRoom(text) {
  const words = text.split(/\s+/).filter(Boolean).length;
  const need = (words / wordsPerMinute) * 60 * audioBytesPerSecond;
  let estimate;
  try {
    estimate = await navigator.storage?.estimate?.();
  } catch {
    return true;
  }
  if (!estimate?.quota) return true;
  const free = estimate.quota - (estimate.usage ?? 0);
  if (need <= free) return true;
  const needMb = Math.ceil(need / 1e6).toLocaleString();
  const freeMb = Math.max(0, Math.floor(free / 1e6)).toLocaleString();
  return askConfirmation(
    `This sarv needs about ${needMb} MB of storage, but this browser reports about ${freeMb} MB free. Recording pauses if storage fills. Continue anyway?`,
    'Continue',
  );
}

/**
 * Checks the settings of a remote request before anything is sent; on a failure shows its
 * message and opens Settings.
 * @returns {boolean} whether the settings are usable
 */
function providerSettingsUsable(provider, key, voice, model, text) {
  try {
    buildProviderRequest(provider, key, voice, model, text);
    return true;
  } catch (error) {
    // Opened first, so that the message shows in the dialog the user now looks at.
    openDialog('settings');
    showMessageAbout('provider', error.message);
    return false;
  }
}

/** The composer's fields as they are now. */
function readDraft() {
  return { title: byId('title').value, text: byId('text').value, url: byId('url').value };
}

const sameDraft = (a, b) => a.title === b.title && a.text === b.text && a.url === b.url;

/** The record Make stores for a new sarv from the draft it checked; nothing is recorded yet. */
function newSarvRecord(draft, config) {
  const eleven = config.provider === 'elevenlabs';
  const text = draft.text.trim();
  return {
    id: crypto.randomUUID(),
    title: draft.title.trim() || 'Untitled sarv',
    text,
    source: draft.url.trim(),
    provider: config.provider,
    voice: eleven ? config.voice.trim() : config.voice,
    voiceName: eleven ? 'Your ElevenLabs voice' : voiceNameFor(config.voice),
    model: eleven ? config.model : kokoroModel,
    parts: planSections(text),
    completed: 0,
    duration: 0,
    position: 0,
    status: 'paused',
    created: Date.now(),
  };
}

/** Make: checks the draft, asks what needs asking, stores the new sarv and starts its run. */
export async function makeSarv() {
  if (!navigator.onLine) return setStatusMessage(texts.makeOffline, true);
  if (state.isGenerating) return;
  const token = state.draftToken;
  const link = byId('url').value.trim();
  if (link !== '' && link !== state.importedUrl && !(await actions.importUrlIntoDraft({ automatic: true }))) return;

  // The questions below are about this draft: the sarv is made from it, whatever is typed while
  // a question is open.
  const draft = readDraft();
  const text = draft.text.trim();
  if (text.length < minTextLength || text.length > maxTextLength) return showMessageAbout('text', texts.textLength);
  if (!(await confirmStorageRoom(text)) || state.draftToken !== token) return;

  const config = actions.currentProviderConfig();
  if (config.provider !== 'local') {
    if (!providerSettingsUsable(config.provider, config.key, config.voice, config.model, text)) return;
    const question =
      `Send ${text.length.toLocaleString()} characters to ${providerLabel(config.provider)}? ` +
      'Generation is billed to your account. Completed sections are saved if interrupted.';
    if (!(await askConfirmation(question, 'Send'))) return;
  }
  if (state.draftToken !== token) return;

  const record = newSarvRecord(draft, config);
  try {
    await putSarv(record);
  } catch {
    return setStatusMessage(texts.notSaved, true);
  }
  // A draft changed meanwhile is newer work than the sarv: it stays.
  if (sameDraft(readDraft(), draft)) actions.clearDraft();
  actions.savePreferences();
  await runWithGenerationLock(record, config.key);
}

/**
 * Continues an unfinished sarv with the provider it was made with. When the settings name
 * another provider they are switched to the sarv's, and the user is asked to check them first.
 * A sarv no longer stored is not continued.
 * @param {object} given the sarv's whole record, or the shelf's record of it
 */
export async function continueSarv(given) {
  if (!navigator.onLine) return setStatusMessage(texts.continueOffline, true);
  // While Make waits for an answer, its run is the next one: a run started now would take the
  // generation lock from under it.
  if (state.isGenerating || state.isSubmitting) return;
  // The run stores the record it is given: it must be the whole one, with its text and parts.
  const record = await wholeSarv(given);
  if (record === null || state.isGenerating || state.isSubmitting) return;
  const config = actions.currentProviderConfig();
  if (record.provider !== config.provider) {
    // As a change of the Provider select by hand: the pending key save is cancelled, the key
    // field emptied and filled with the stored key of the sarv's provider, and the blocks shown.
    const select = byId('provider');
    select.value = record.provider;
    select.dispatchEvent(new Event('change'));
    openDialog('settings');
    return showMessageAbout('provider', `Select your ${providerLabel(record)} credentials, then continue.`);
  }
  // The sarv keeps its own voice and model; the cost was agreed to when it was made.
  if (record.provider !== 'local' && !providerSettingsUsable(record.provider, config.key, record.voice, record.model, 'test')) return;
  await runWithGenerationLock(record, config.key);
}

/**
 * Runs `generateSarv` while holding the origin's generation lock, when the browser has Web
 * Locks; another page's run refuses this one at once rather than queueing it.
 * @param {object} record
 * @param {string} key the provider key; unused for the on-device voice
 */
export async function runWithGenerationLock(record, key) {
  if (!navigator.locks?.request) {
    await generateSarv(record, key);
    return offerMakeAgain();
  }
  let ran = false;
  await navigator.locks.request(generationLockName, { ifAvailable: true }, async (lock) => {
    if (!lock) return setStatusMessage(texts.otherTab, true);
    // Another page (the pill's reading, say) may be recording this very sarv: one recorder only.
    ran = await recordIfFree(record.id, () => generateSarv(record, key));
    if (!ran) setStatusMessage(texts.otherTab, true);
  });
  if (ran) offerMakeAgain();
}

/** Disables or enables the settings that must not change, and the import, while a run goes on. */
function lockRunSettings(running) {
  // Import is refused during a run; a disabled button says so where a silent click would not.
  for (const id of ['local-engine', 'cloud-parallel', 'import']) byId(id).disabled = running;
}

/**
 * Offers Make again once a run is wholly over: its record stored and the generation lock let go.
 * Offered any earlier, a press would be refused without a word, or start a sarv that the lock
 * still held by the ending run turns away.
 */
function offerMakeAgain() {
  byId('generate').disabled = state.isGenerating || state.isImporting || state.isSubmitting;
  if (!state.isImporting) setMakeLabel('Make sarv');
}

/**
 * Shows the live record in the library list in place of its stored copy, a new sarv first. The
 * run knows what it changed: reading the whole library back from storage for it would cost time
 * that grows with the library.
 */
function showLiveRecord(record) {
  const shown = toShelfRecord(record);
  const at = state.librarySarvs.findIndex((sarv) => sarv.id === record.id);
  if (at >= 0) state.librarySarvs[at] = shown;
  else state.librarySarvs.unshift(shown);
  actions.renderLibrary();
}

function runErrorText(error) {
  if (error?.name === 'AbortError') return texts.stopped;
  if (error?.name === 'QuotaExceededError') return texts.storageFull;
  return error?.message ?? String(error);
}

/**
 * The provider settings of a run (a remote voice's; the on-device voice uses none). The key
 * follows the settings: a key forgotten or replaced during the run is never sent again, and a
 * forgotten one ends the run at its next section as a missing key does before a run.
 * @returns {{config: import('../../pipeline/remote-voices/remote-voices.js').ProviderConfig, release: () => void}}
 */
function followedProviderConfig(record, key) {
  const config = { provider: record.provider, key, voice: record.voice, model: record.model };
  const follow = (event) => {
    if (event.detail?.provider === config.provider) config.key = event.detail.key;
  };
  document.addEventListener(keyChangeEvent, follow);
  return { config, release: () => document.removeEventListener(keyChangeEvent, follow) };
}

/**
 * One generation run over the sections of `record` that are not stored yet.
 * @param {import('../../pipeline/library/library-store.js').SarvRecord} stored
 * @param {string} key
 */
export async function generateSarv(stored, key) {
  if (state.isGenerating) return;
  let finished;
  state.runFinished = new Promise((resolve) => {
    finished = resolve;
  });
  const remote = followedProviderConfig(stored, key);
  try {
    await recordSections({ ...stored }, remote.config);
  } finally {
    remote.release();
    finished();
  }
}

/** The body of a run, over the run's own copy of the record. */
async function recordSections(record, config) {
  state.isGenerating = true;
  // With a run under way this only cancels a pending voice pre-load.
  actions.scheduleVoicePrepare();
  state.generatingId = record.id;
  const abort = new AbortController();
  state.runAbort = abort;
  lockRunSettings(true);
  byId('generate').disabled = true;
  setMakeLabel('Making sarv…');
  // What earlier runs said is about them: this one starts with a clear line.
  setStatusMessage('');
  actions.navigateTo('recording');
  page.generationPanel.start(record);

  let audioContext = null;
  try {
    if (record.provider !== 'local') {
      // The context only decodes, never plays: a real-time one would first wait for the audio
      // output's parameters, which the first time in the application held the page half a second.
      audioContext = new OfflineAudioContext({ numberOfChannels: 1, length: 1, sampleRate: sectionRate });
    }
    navigator.storage?.persist?.().catch(() => {});
    record.status = 'generating';
    record.error = '';
    // Removed by another page since it was offered: nothing is recorded for it.
    if (!(await updateSarv(record))) throw new SarvRemovedError(record.id);
    showLiveRecord(record);
    await actions.refreshOpenSarv(record);

    const chunks = await getSections(record.id);
    Object.assign(record, sectionSummary(chunks));
    record.parallel = record.provider === 'local' ? 1 : Number(byId('cloud-parallel').value);
    await runGeneration({
      total: record.parts.length,
      saved: new Set(chunks.map((chunk) => chunk.index)),
      concurrency: record.parallel,
      signal: abort.signal,
      generate: (index) => {
        const preparing = record.provider === 'local' && state.preparedEngine === null;
        page.generationPanel.update(record, preparing ? 'preparing' : 'recording');
        const text = record.parts[index];
        if (record.provider === 'local') return generateLocalSection(text, record.voice, record);
        return fetchProviderSection(config, text, abort.signal, audioContext);
      },
      checkpoint: async (index, result) => {
        const samples = result instanceof Float32Array ? result : result.samples;
        Object.assign(record, await saveSection(record, index, encodeWav(samples), result.words));
        page.generationPanel.update(record, 'recording');
        await actions.refreshOpenSarv(record);
        showLiveRecord(record);
      },
    });
    record.status = 'ready';
    record.error = '';
    setStatusMessage('');
  } catch (error) {
    record.status = 'paused';
    record.error = runErrorText(error);
    // A sarv removed by another page is gone with its sections: nothing of it is left to speak of.
    if (isSarvRemoved(error)) setStatusMessage('');
    else setStatusMessage(record.error, error?.name !== 'AbortError');
  }
  await endRun(record, audioContext);
}

/** The end of every run: the page is set free, then the record is stored as the run left it. */
async function endRun(record, audioContext) {
  delete record.parallel;
  try {
    // An offline context closes once it has rendered its one frame, and the run's section
    // worker ends with it.
    await audioContext?.startRendering();
  } catch {
    // A context that cannot close is dropped with the run all the same.
  }
  state.isGenerating = false;
  state.generatingId = null;
  state.runAbort = null;
  lockRunSettings(false);
  page.generationPanel.finish(record);
  actions.showView(state.currentView);
  try {
    if (!(await updateSarv(record))) {
      // Removed by another page during the run: it stays removed, off this page's shelf and card.
      page.generationPanel.remove(record.id);
      if (state.currentView === 'recording' && !page.generationPanel.hasSarv) actions.navigateTo('library');
      await actions.dropFromLibrary(record.id);
      return;
    }
    showLiveRecord(record);
    await actions.refreshOpenSarv(record);
    if (state.openRecord?.id === record.id) await actions.prepareDownload(record);
  } catch (error) {
    // The shelf still shows the card as it was during the run; it shows how the run ended.
    showLiveRecord(record);
    if (error?.name === 'QuotaExceededError') {
      // The sarv is stored with the sections it got and can be continued once there is room:
      // its text stays with it rather than in the composer.
      setStatusMessage(texts.storageFull, true);
      return;
    }
    // The text must not be lost with the record: it goes back into the composer.
    byId('title').value = record.title;
    byId('text').value = record.text;
    actions.updateEstimate();
    setStatusMessage(texts.storageUnavailable, true);
  }
}

/** The progress card's stage and text for a progress reply of the speech engine. */
const localProgress = {
  generating: () => ['recording', ''],
  loading: (reply) => ['preparing', `Downloading voice · ${Math.round(reply.progress ?? 0)}%`],
  recovering: () => ['preparing', 'Restarting voice on CPU…'],
  fallback: () => ['preparing', 'Switching to CPU voice…'],
};

/**
 * One section on the on-device voice.
 * @param {string} text
 * @param {string} voice a Kokoro voice id
 * @param {object} record the run's live record, shown by the progress card
 * @returns {Promise<Float32Array>}
 */
export async function generateLocalSection(text, voice, record) {
  const engine = normalizeEngine(byId('local-engine').value);
  const reply = await page.engine.request(
    { type: 'generate', text, voice, engine, saveData: dataSaverOn() },
    {
      signal: state.runAbort?.signal,
      onProgress: (progress) => {
        const shown = localProgress[progress.type]?.(progress);
        if (shown) page.generationPanel.update(record, ...shown);
      },
    },
  );
  state.preparedEngine = engine;
  return reply.samples;
}

/** Stops the run: its sections under way are dropped, those stored are kept. */
export function stopGeneration() {
  state.runAbort?.abort();
  page.engine.stop();
  state.preparedEngine = null;
}

/**
 * Stops the run when it is making the given sarv, and waits until it has ended and stored its
 * record for the last time: only then may the sarv be deleted without coming back.
 * @param {string} id
 */
export async function stopRunOf(id) {
  if (state.generatingId !== id) return;
  stopGeneration();
  await state.runFinished;
}

/**
 * Handles the Make form: one Make at a time, and none while a run or an import goes on. The
 * submit is taken where it bubbles to the document, so the composer's markup may come later.
 * @param {Document} doc
 */
export function bindMakeForm(doc) {
  doc.addEventListener('submit', async (event) => {
    if (event.target.id !== 'generate-form') return;
    event.preventDefault();
    const generate = doc.getElementById('generate');
    if (state.isGenerating || state.isImporting || state.isSubmitting) return;
    state.isSubmitting = true;
    generate.disabled = true;
    try {
      await makeSarv();
    } finally {
      state.isSubmitting = false;
      generate.disabled = state.isGenerating || state.isImporting;
    }
  });
}

/**
 * Asks the browser to confirm leaving the page while a run goes on.
 * @param {Window} win
 */
export function guardUnloadDuringRun(win) {
  win.addEventListener('beforeunload', (event) => {
    if (!state.isGenerating) return;
    event.preventDefault();
    event.returnValue = '';
  });
}
