/**
 * The phonemizer as kokoro-js sees it. Evaluating the phonemizer unpacks its
 * language data into an in-memory file system on the worker's thread, which
 * must not hold up the model's load: it is loaded on its first use, or
 * earlier through `loadPhonemizer`.
 */

/** Starts loading the phonemizer; later calls share the module loader's one load. */
export const loadPhonemizer = () => import('phonemizer');

/**
 * @param {string} text
 * @param {string} [language]
 * @returns {Promise<string[]>}
 */
export async function phonemize(text, language) {
  const phonemizer = await loadPhonemizer();
  return phonemizer.phonemize(text, language);
}
