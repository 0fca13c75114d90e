/** The engine values a page may ask for. */
const engineValues = ['auto', 'wasm', 'webgpu'];

/**
 * Reads an engine setting: "auto", "wasm" or "webgpu"; anything else is "auto".
 * @param {unknown} value
 * @returns {'auto' | 'wasm' | 'webgpu'}
 */
export function normalizeEngine(value) {
  return engineValues.includes(/** @type {string} */ (value)) ? /** @type {any} */ (value) : 'auto';
}

/**
 * The engine a request wants to run on: the CPU when asked for, or when
 * "auto" meets the browser's data-saver flag; the GPU otherwise.
 * @param {unknown} engine the request's engine field
 * @param {unknown} [saveData] only the value true counts
 * @returns {'wasm' | 'webgpu'}
 */
export function wantedEngine(engine, saveData = false) {
  const chosen = normalizeEngine(engine);
  if (chosen === 'wasm' || (chosen === 'auto' && saveData === true)) return 'wasm';
  return 'webgpu';
}
