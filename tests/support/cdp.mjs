// A minimal DevTools-protocol client for the application's own web views. Qt WebEngine's
// remote-debugging endpoint serves pages but not browser contexts, so Playwright's CDP
// connection is refused there; page-level Runtime.evaluate is all the tests need.

/**
 * Lists the debuggable pages of a running application.
 * @param {number} port remote-debugging port (QTWEBENGINE_REMOTE_DEBUGGING)
 * @returns {Promise<Array<{url: string, title: string, webSocketDebuggerUrl: string}>>}
 */
export async function listPages(port) {
  const response = await fetch(`http://127.0.0.1:${port}/json`);
  const targets = await response.json();
  return targets.filter((target) => target.type === 'page');
}

/**
 * Waits until every one of `urls` is listed as a page and has loaded with its host bridge. A page
 * is listed from its first commit on, while its document may still be replaced, so each is
 * asked until its final document answers.
 */
export async function waitForPages(port, urls, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  let pages;
  for (;;) {
    try {
      pages = await listPages(port);
      if (urls.every((url) => pages.some((page) => page.url === url))) break;
    } catch {
      // The endpoint is not up yet.
    }
    if (Date.now() > deadline) throw new Error(`pages not loaded in ${timeoutMs} ms: ${urls.join(', ')}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  for (const url of urls) {
    const session = await PageSession.open(pages.find((page) => page.url === url).webSocketDebuggerUrl);
    try {
      await waitUntilLoaded(session, deadline);
    } finally {
      session.close();
    }
  }
  return pages;
}

async function waitUntilLoaded(session, deadline) {
  for (;;) {
    try {
      const loaded = await session.evaluate(
        `document.readyState === 'complete' && typeof globalThis.__QUILLO_HOST__ !== 'undefined'`,
      );
      if (loaded) return;
    } catch (error) {
      if (!/context was destroyed|Cannot find context/i.test(error.message)) throw error;
    }
    if (Date.now() > deadline) throw new Error('a page never finished loading');
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** An expression that waits in a page until the host bridge is there. */
export const hostBridgeReady = `new Promise((resolve, reject) => {
  const started = Date.now();
  const check = () => {
    if (typeof __QUILLO_HOST__ !== 'undefined') resolve(true);
    else if (Date.now() - started > 10000) reject(new Error('no host bridge'));
    else setTimeout(check, 20);
  };
  check();
})`;

/** One page's DevTools session. */
export class PageSession {
  static async open(webSocketDebuggerUrl) {
    const socket = new WebSocket(webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      socket.addEventListener('open', resolve, { once: true });
      socket.addEventListener('error', () => reject(new Error('DevTools connection failed')), { once: true });
    });
    return new PageSession(socket);
  }

  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    socket.addEventListener('message', (message) => {
      const data = JSON.parse(message.data);
      if (data.method) for (const listener of this.listeners) listener(data);
      const call = this.pending.get(data.id);
      if (!call) return;
      this.pending.delete(data.id);
      if (data.error) call.reject(new Error(data.error.message));
      else call.resolve(data.result);
    });
  }

  /**
   * Sends one protocol command; `sessionId` addresses a target attached in flat mode.
   * @param {string} method
   * @param {object} [params]
   * @param {string} [sessionId]
   */
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
    });
  }

  /** Calls `listener` with every protocol event; gives a function that stops it. */
  onEvent(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Evaluates an expression (awaiting a promise) in the page and returns its JSON value.
   * @param {string} expression
   */
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      throw new Error(result.exceptionDetails.exception?.description ?? result.exceptionDetails.text);
    }
    return result.result.value;
  }

  close() {
    this.socket.close();
  }
}

/**
 * Waits until the page's host bridge is there. A page is listed from its first commit on, so the
 * document may still be replaced while we wait: a destroyed context is waited out too.
 * @param {PageSession} session
 */
export async function waitForHostBridge(session) {
  const deadline = Date.now() + 15000;
  for (;;) {
    try {
      return await session.evaluate(hostBridgeReady);
    } catch (error) {
      if (!/context was destroyed/i.test(error.message) || Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

/**
 * The workers running under a page, nested ones included: their URLs, once `enough` says the
 * list is complete (or after `timeoutMs`, with whatever the protocol has shown by then). The
 * workers that those found had started by then are in the list too: the protocol shows a target's
 * existing workers before it answers the request to be shown them.
 * @param {PageSession} session
 * @param {(urls: string[]) => boolean} enough
 * @param {number} [timeoutMs]
 */
export async function pageWorkers(session, enough, timeoutMs = 30_000) {
  const workers = [];
  const nestedShown = [];
  const stop = session.onEvent((event) => {
    if (event.method !== 'Target.attachedToTarget') return;
    workers.push(event.params.targetInfo.url);
    // Workers of workers attach to the worker's own session.
    nestedShown.push(
      session
        .send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true }, event.params.sessionId)
        .catch(() => {}),
    );
  });
  await session.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
  const deadline = Date.now() + timeoutMs;
  while (!enough(workers) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  for (let settled = 0; settled < nestedShown.length; settled = nestedShown.length) await Promise.all(nestedShown.slice(settled));
  stop();
  return [...workers];
}
