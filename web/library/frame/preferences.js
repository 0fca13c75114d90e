/**
 * The saved copy of the settings (`Preferences`) in local storage: reading it back normalised,
 * writing it in its fixed field order. The settings controls are the live state; this is only
 * what survives a reload.
 */
import { normalizeEngine } from '../../speech/engine-choice.js';

export const preferencesKey = 'lumaro-preferences';

const providers = ['local', 'deepinfra', 'elevenlabs'];
const speeds = ['0.85', '1', '1.15', '1.25', '1.5', '1.75', '2'];

/**
 * @typedef {{provider: string, voice: string, cloudParallel: string, localEngine: string,
 *   speed: string, elevenVoice: string, elevenModel: string}} Preferences
 */

/**
 * Every field an allowed value, anything else its default; the fields in their saved order.
 * @param {unknown} stored the parsed JSON (any value)
 * @param {string[]} voiceIds the Kokoro voice ids on offer; the first is the default
 * @returns {Preferences}
 */
export function normalizePreferences(stored, voiceIds) {
  const fields = stored !== null && typeof stored === 'object' && !Array.isArray(stored) ? stored : {};
  const oneOf = (value, allowed) => (allowed.includes(value) ? value : allowed[0]);
  return {
    provider: oneOf(fields.provider, providers),
    voice: oneOf(fields.voice, voiceIds),
    cloudParallel: fields.cloudParallel === '1' ? '1' : '2',
    localEngine: normalizeEngine(fields.localEngine),
    speed: speeds.includes(fields.speed) ? fields.speed : '1',
    elevenVoice: typeof fields.elevenVoice === 'string' ? fields.elevenVoice : '',
    elevenModel: fields.elevenModel === 'eleven_multilingual_v2' ? 'eleven_multilingual_v2' : 'eleven_flash_v2_5',
  };
}

/**
 * The page's local storage, or null where the browser refuses it (storage disabled, or a
 * sandboxed frame), since then even reading the property throws.
 * @returns {Storage | null}
 */
export function pageStorage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/**
 * The stored preferences as parsed JSON: an empty object when absent, unreadable or not JSON.
 * @param {Storage | null} storage
 * @returns {unknown}
 */
export function readStoredPreferences(storage) {
  try {
    return JSON.parse(storage?.getItem(preferencesKey) ?? 'null') ?? {};
  } catch {
    return {};
  }
}

/**
 * Saves the preferences; a storage that refuses the write leaves the old copy.
 * @param {Storage | null} storage
 * @param {Preferences} preferences already normalised
 */
export function writePreferences(storage, preferences) {
  try {
    storage?.setItem(preferencesKey, JSON.stringify(preferences));
  } catch {
    // Full or disabled storage: the controls keep the values for this page's life.
  }
}
