/**
 * The Settings and Privacy dialogs: the controls are the live settings, the saved `Preferences`
 * follow them at each save; the provider's blocks, hints and key handling.
 *
 * Reads `state.isGenerating`; writes `state.preparedEngine` when the engine is stopped.
 */
import { platformWords } from '../../bridge/platform-words.js';
import { keyCanBeSent, unsendableKeyMessage } from '../../pipeline/remote-voices/provider-key-text.js';
import { providerLabel, voiceChoices, voiceNameFor } from '../../pipeline/remote-voices/remote-voices.js';
import { dropMessageAbout, openDialog, showMessageAbout } from '../frame/page-ops.js';
import { actions, page, state } from '../frame/page-state.js';
import { normalizePreferences, pageStorage, readStoredPreferences, writePreferences } from '../frame/preferences.js';
import { announceKeyChange, createKeySaver, loadProviderKey, saveProviderKey } from './provider-keys.js';

/** The control of each saved field. */
const fieldControls = {
  provider: 'provider',
  voice: 'voice',
  cloudParallel: 'cloud-parallel',
  localEngine: 'local-engine',
  speed: 'speed',
  elevenVoice: 'eleven-voice',
  elevenModel: 'eleven-model',
};

const voiceIds = voiceChoices.map(([id]) => id);
const appKeyHint = `Kept in your ${platformWords.keyStore}. Sent only to your provider.`;
const elevenKeyPermissions =
  'A restricted key only needs Text to Speech set to Access. Everything else can stay on No Access.';

const value = (doc, id) => doc.getElementById(id)?.value;

/**
 * Fills the Voice select and sets every control from the saved preferences; the player takes the
 * saved speed.
 * @param {Document} [doc]
 */
export function loadPreferences(doc = document) {
  const voice = doc.getElementById('voice');
  voice.replaceChildren(...voiceChoices.map(([id, label]) => new Option(label, id)));
  const preferences = normalizePreferences(readStoredPreferences(pageStorage()), voiceIds);
  for (const [field, id] of Object.entries(fieldControls)) {
    const control = doc.getElementById(id);
    if (control) control.value = preferences[field];
  }
  page.player.rate = Number(preferences.speed);
}

/**
 * The settings as the controls hold them now, normalised.
 * @param {Document} [doc]
 * @returns {import('../frame/preferences.js').Preferences}
 */
export function readPreferences(doc = document) {
  const raw = Object.fromEntries(Object.entries(fieldControls).map(([field, id]) => [field, value(doc, id)]));
  return normalizePreferences(raw, voiceIds);
}

/**
 * Saves the controls' values as the `Preferences`.
 * @param {Document} [doc]
 */
export function savePreferences(doc = document) {
  writePreferences(pageStorage(), readPreferences(doc));
}

/**
 * What a request to the chosen provider needs, from the controls.
 * @param {Document} [doc]
 * @returns {{provider: string, key: string, voice: string, model: string}}
 */
export function currentProviderConfig(doc = document) {
  const provider = value(doc, 'provider');
  const eleven = provider === 'elevenlabs';
  return {
    provider,
    key: value(doc, 'api-key'),
    voice: eleven ? value(doc, 'eleven-voice').trim() : value(doc, 'voice'),
    model: eleven ? value(doc, 'eleven-model') : 'hexgrad/Kokoro-82M',
  };
}

/**
 * Shows the blocks and texts of the chosen provider, then saves the preferences.
 * @param {Document} [doc]
 */
export function applyProviderUi(doc = document) {
  const provider = value(doc, 'provider');
  const local = provider === 'local';
  const eleven = provider === 'elevenlabs';
  const byId = (id) => doc.getElementById(id);
  // The composer's pre-load hint speaks only of the on-device voice.
  const preparation = byId('voice-preparation');
  if (preparation) preparation.hidden = !local;
  byId('local-settings').hidden = !local;
  byId('cloud-settings').hidden = local;
  byId('eleven-settings').hidden = !eleven;
  byId('kokoro-voice').hidden = eleven;
  byId('provider-help').textContent = local ? '' : `Billed to your ${providerLabel(provider)} account.`;
  byId('key-permissions').textContent = eleven ? elevenKeyPermissions : '';
  byId('voice-badge').textContent = local
    ? `${voiceNameFor(value(doc, 'voice'))} · On device`
    : `${providerLabel(provider)} · Your key`;
  savePreferences(doc);
}

/**
 * Puts the chosen provider's stored key into the key field, unless the user typed meanwhile or
 * chose another provider.
 * @param {Document} [doc]
 * @returns {Promise<void>}
 */
export async function fillStoredKey(doc = document) {
  const provider = value(doc, 'provider');
  const key = await loadProviderKey(provider);
  const field = doc.getElementById('api-key');
  if (key && field.value === '' && value(doc, 'provider') === provider) field.value = key;
}

/**
 * Installs the handlers of the Settings and Privacy dialogs.
 * @param {Document} [doc]
 */
export function bindSettings(doc = document) {
  const byId = (id) => doc.getElementById(id);
  const keyField = byId('api-key');
  const keyHint = byId('api-key-hint');
  if (page.inApp) keyHint.textContent = appKeyHint;
  // A store that refuses the key says why where the key's keeping is described; the field keeps
  // what was typed, so nothing is lost.
  const showStoreFailure = (error) => {
    keyHint.textContent = typeof error === 'string' && error ? error : (error?.message ?? String(error));
  };
  // The key typed is the key from now on, for a run under way too, once the typing pauses.
  const replaceKey = (provider, key) => {
    announceKeyChange(doc, provider, key);
    return saveProviderKey(provider, key);
  };
  const keySaver = createKeySaver(replaceKey, showStoreFailure, () => {
    if (page.inApp) keyHint.textContent = appKeyHint;
  });
  const stopEngine = () => {
    page.engine.stop();
    state.preparedEngine = null;
  };

  byId('settings-open').addEventListener('click', () => openDialog('settings', doc));
  byId('settings').addEventListener('close', () => {
    byId('settings-message').textContent = '';
  });
  // A message about the provider's settings goes once the user changes them.
  for (const id of ['provider', 'api-key', 'eleven-voice', 'eleven-model']) {
    byId(id).addEventListener('input', () => dropMessageAbout('provider', doc));
  }
  byId('privacy-open').addEventListener('click', () => openDialog('privacy', doc));
  byId('settings-done').addEventListener('click', () => {
    byId('settings').close();
    applyProviderUi(doc);
  });

  keyField.addEventListener('input', () => {
    const provider = value(doc, 'provider');
    if (keyCanBeSent(keyField.value)) return keySaver.schedule(provider, keyField.value);
    // Refused as it is typed: stored, it would be sent with every section and fail each one.
    // The stored key stays as it was; a run stops using it all the same, since the user
    // replaced it.
    keySaver.cancel();
    showMessageAbout('provider', unsendableKeyMessage, doc);
    announceKeyChange(doc, provider, keyField.value);
  });
  byId('forget-key').addEventListener('click', () => {
    keySaver.cancel();
    keyField.value = '';
    announceKeyChange(doc, value(doc, 'provider'), '');
    saveProviderKey(value(doc, 'provider'), '').catch(showStoreFailure);
  });
  const toggle = byId('api-key-toggle');
  toggle.addEventListener('click', () => {
    const show = keyField.type === 'password';
    keyField.type = show ? 'text' : 'password';
    toggle.setAttribute('aria-pressed', String(show));
  });

  byId('provider').addEventListener('change', () => {
    keySaver.cancel();
    keyField.value = '';
    fillStoredKey(doc);
    applyProviderUi(doc);
    // A remote voice needs no on-device engine: let its worker go.
    if (!state.isGenerating && value(doc, 'provider') !== 'local') stopEngine();
    actions.scheduleVoicePrepare();
  });
  byId('voice').addEventListener('change', () => applyProviderUi(doc));
  const engineSelect = byId('local-engine');
  engineSelect.addEventListener('change', () => {
    if (state.isGenerating) {
      engineSelect.value = state.preparedEngine ?? 'auto';
      return;
    }
    stopEngine();
    applyProviderUi(doc);
    actions.scheduleVoicePrepare();
  });
}
