/**
 * The user's API keys for the remote voices. In the application the host keeps them in the
 * system's secret store; in a browser a key lives only in the settings field, so nothing here
 * ever writes a key to page storage.
 */
import { invokeCommand } from '../../bridge/host.js';
import { page } from '../frame/page-state.js';

/**
 * The event (on the document, detail {provider, key}) by which the settings tell a run that a
 * provider's key was replaced or forgotten: the run's next sections use the key the settings
 * hold now, never one the user took back.
 */
export const keyChangeEvent = 'quillo-provider-key';

/**
 * Tells a run under way that the key of a provider is now `key` (empty when forgotten).
 * @param {Document} doc
 * @param {string} provider
 * @param {string} key
 */
export function announceKeyChange(doc, provider, key) {
  doc.dispatchEvent(new CustomEvent(keyChangeEvent, { detail: { provider, key } }));
}

/** Typing folds into one save this long after the last keystroke. */
export const keySaveDelay = 400;

/**
 * The stored key of a provider: empty in a browser, for the on-device voice, when none is stored
 * and when the store cannot be read.
 * @param {string} provider
 * @returns {Promise<string>}
 */
export async function loadProviderKey(provider) {
  if (!page.inApp || provider === 'local') return '';
  try {
    const key = await invokeCommand('load_key', { provider });
    return typeof key === 'string' ? key : '';
  } catch {
    return '';
  }
}

/**
 * Stores a provider's key in the application (an empty key deletes it); nothing in a browser or
 * for the on-device voice.
 * @param {string} provider
 * @param {string} key
 * @returns {Promise<void>} rejects with the store's error text
 */
export async function saveProviderKey(provider, key) {
  if (!page.inApp || provider === 'local') return;
  await invokeCommand('save_key', { provider, key });
}

/**
 * A save that waits for the typing to pause. The provider is taken when the key is typed, so a key
 * is never stored under a provider chosen afterwards; a provider change cancels it.
 * @param {(provider: string, key: string) => Promise<void>} save
 * @param {(error: unknown) => void} onFailure
 * @param {(error: unknown) => void} [onSuccess]
 */
export function createKeySaver(save, onFailure, onSuccess = () => {}) {
  let timer = null;
  return {
    schedule(provider, key) {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        save(provider, key).then(onSuccess, onFailure);
      }, keySaveDelay);
    },
    cancel() {
      clearTimeout(timer);
      timer = null;
    },
  };
}
