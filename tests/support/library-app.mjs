/**
 * The library page in the running application, driven over the DevTools protocol: its session,
 * a file chosen in a file field, and the host's own traffic as the page's bridge sends and
 * receives it on the web channel.
 */
import { PageSession, waitForPages } from './cdp.mjs';
import { seedLibraryExpression } from './library-seed.mjs';

export const libraryUrl = 'quillo://localhost/app.html';
const pillUrl = 'quillo://localhost/index.html';

/**
 * Waits for the library page of a launched application and opens its session.
 * @param {{port: number}} app
 * @param {number} [timeoutMs] a start on a machine busy with other builds takes its time
 */
export async function openLibraryPage(app, timeoutMs = 60_000) {
  const pages = await waitForPages(app.port, [libraryUrl], timeoutMs);
  return PageSession.open(pages.find((page) => page.url === libraryUrl).webSocketDebuggerUrl);
}

/**
 * Stores sarvs from the pill page, another page of the origin, and announces the change as the
 * pill page does: the library page reloads its shelf.
 * @param {Array<{url: string, webSocketDebuggerUrl: string}>} pages the application's pages
 * @param {Array<ReturnType<import('./library-seed.mjs').seededSarv>>} sarvs
 */
export async function seedFromPill(pages, sarvs) {
  const pill = await PageSession.open(pages.find((page) => page.url === pillUrl).webSocketDebuggerUrl);
  try {
    await pill.evaluate(`${seedLibraryExpression(sarvs)}.then(() => new BroadcastChannel('library').postMessage('changed'))`);
  } finally {
    pill.close();
  }
}

/**
 * Sets the files of a file field as the file chooser would; the field fires its change event.
 * @param {PageSession} session
 * @param {string} selector
 * @param {string[]} paths
 */
export async function chooseFiles(session, selector, paths) {
  const { root } = await session.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  await session.send('DOM.setFileInputFiles', { nodeId, files: paths });
}

/**
 * Keeps, in the page's `window.channelSent`, every message the page sends to the shell over the
 * web channel, so a test can see a command leave the page for the real host.
 */
export const recordChannelTraffic = `(() => {
  const transport = qt.webChannelTransport;
  const send = transport.send.bind(transport);
  window.channelSent = [];
  transport.send = (message) => {
    window.channelSent.push(String(message));
    return send(message);
  };
  return true;
})()`;

/**
 * Delivers a host event to the page's bridge as the shell's "event" signal would arrive on the
 * web channel. The signal's index is not published by the channel client, so the message goes to
 * every index of the host object: only the event signal has handlers that take a name and a
 * payload (the reply signal finds no pending call named like an event and does nothing).
 * @param {string} name
 * @param {unknown} payload
 */
export function deliverHostEvent(name, payload) {
  return `(() => {
    const transport = qt.webChannelTransport;
    for (let signal = 0; signal < 64; signal += 1) {
      transport.onmessage({ data: JSON.stringify({ type: 1, object: 'host', signal, args: [${JSON.stringify(name)}, ${JSON.stringify(JSON.stringify(payload))}] }) });
    }
    return true;
  })()`;
}

/** Polls an expression in the page until it gives a truthy value, which it returns. */
export async function waitInPage(session, expression, { timeoutMs = 20000, what = expression } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await session.evaluate(expression);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/**
 * Stores a remote voice's key through the host, in the keyring the tests run with; an empty key
 * deletes it.
 * @param {PageSession} session
 * @param {string} provider
 * @param {string} key
 */
export function storeProviderKey(session, provider, key) {
  return session.evaluate(`__QUILLO_HOST__.invoke('save_key', ${JSON.stringify({ provider, key })}).then(() => true)`);
}

/**
 * Deletes the keys of both remote voices: the test keyring outlives the application, and other
 * tests expect no stored keys.
 * @param {PageSession | undefined} session none when the application never came up
 */
export async function forgetProviderKeys(session) {
  if (!session) return;
  for (const provider of ['deepinfra', 'elevenlabs']) await storeProviderKey(session, provider, '');
}
