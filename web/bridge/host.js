/**
 * The pages' two operations on the native host. Outside the application (an ordinary browser)
 * there is no host: `insideApp()` is false and both operations reject.
 */

function host() {
  return globalThis.__QUILLO_HOST__ ?? null;
}

/** @returns {boolean} whether the page runs inside the application's web view. */
export function insideApp() {
  return host() !== null;
}

/**
 * Calls a native command with one object of named arguments.
 * @param {string} name
 * @param {object} [args]
 * @returns {Promise<any>} the command's JSON answer; rejects with its error value.
 */
export function invokeCommand(name, args = {}) {
  const bridge = host();
  if (!bridge) return Promise.reject(new Error('The Quillo host is not available.'));
  return bridge.invoke(name, args);
}

/**
 * Listens to a native event.
 * @param {string} name
 * @param {(event: {event: string, payload: any}) => void} handler
 * @returns {Promise<() => void>} resolves to a function that stops listening.
 */
export function listenEvent(name, handler) {
  const bridge = host();
  if (!bridge) return Promise.reject(new Error('The Quillo host is not available.'));
  return bridge.listen(name, handler);
}
