/**
 * A recorded stand-in for the native host of the pages, installed before a
 * page's modules run: `__QUILLO_HOST__` answers every command with null, or
 * with the answer or refusal a test sets for that command, and keeps every
 * call; tests fire host events into the page through `window.fakeHost`.
 */

/** Runs in the page before its modules; the function is serialised by playwright. */
function fakeHostScript(presetAnswers) {
  const calls = [];
  const listeners = new Map();
  const refusals = new Map();
  const answers = new Map(Object.entries(presetAnswers ?? {}));
  window.fakeHost = {
    calls,
    /** Called with (name, args) after a call is recorded, e.g. to fire an event at a given moment. */
    onInvoke: null,
    refuse(name, error) {
      answers.delete(name);
      refusals.set(name, error);
    },
    /**
     * Sets what a command answers from now on: a JSON value, or a function of the call's
     * arguments returning one (or a promise of one; a rejected promise is the command's error).
     */
    answer(name, value) {
      refusals.delete(name);
      answers.set(name, value);
    },
    fire(name, payload) {
      const handlers = [...(listeners.get(name) ?? [])];
      // As the real bridge: payloads arrive parsed from JSON, and a throwing handler stays contained.
      for (const handler of handlers) {
        try {
          handler({ event: name, payload: payload === undefined ? null : JSON.parse(JSON.stringify(payload)) });
        } catch (error) {
          console.error(error);
        }
      }
      return handlers.length;
    },
  };
  const host = {
    invoke(name, args = {}) {
      const call = { name, args: JSON.parse(JSON.stringify(args ?? {})), at: Date.now() };
      calls.push(call);
      window.fakeHost.onInvoke?.(call.name, call.args);
      if (refusals.has(name)) return Promise.reject(refusals.get(name));
      if (!answers.has(name)) return Promise.resolve(null);
      const answer = answers.get(name);
      // As the real bridge: answers arrive as parsed JSON, never as the test's own objects.
      return Promise.resolve(typeof answer === 'function' ? answer(call.args) : answer).then((value) =>
        value === undefined ? null : JSON.parse(JSON.stringify(value)),
      );
    },
    listen(name, handler) {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(handler);
      return Promise.resolve(() => listeners.get(name).delete(handler));
    },
  };
  Object.defineProperty(globalThis, '__QUILLO_HOST__', { value: Object.freeze(host), enumerable: false });
}

/**
 * Installs the fake host in every document the page loads from now on.
 * @param {import('playwright-core').Page} page
 * @param {{answers?: Record<string, unknown>}} [options] JSON answers per command from the first
 *   moment (for commands a page calls at start, such as `load_key` or `update_ready`)
 */
export function installFakeHost(page, { answers = {} } = {}) {
  return page.addInitScript(fakeHostScript, answers);
}

/**
 * The arguments of every call of one command so far, in order.
 * @param {import('playwright-core').Page} page
 * @param {string} name
 * @returns {Promise<object[]>}
 */
export function commandCalls(page, name) {
  return page.evaluate((name) => window.fakeHost.calls.filter((call) => call.name === name).map((call) => call.args), name);
}

/**
 * The messages of the page's `log` calls so far.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<string[]>}
 */
export async function loggedLines(page) {
  return (await commandCalls(page, 'log')).map((args) => args.message);
}

/**
 * Fires a host event into the page; fails when nothing in the page listens to it.
 * @param {import('playwright-core').Page} page
 * @param {string} name
 * @param {unknown} [payload] as JSON; absent means null
 */
export async function fireHostEvent(page, name, payload) {
  const handled = await page.evaluate(([name, payload]) => window.fakeHost.fire(name, payload), [name, payload]);
  if (handled === 0) throw new Error(`The page does not listen to "${name}".`);
}

/**
 * Sets a command's answer in the page (see `fakeHost.answer`); a function answer must be written
 * as the source of a function of the call's arguments, since it runs in the page.
 * @param {import('playwright-core').Page} page
 * @param {string} name
 * @param {unknown} value JSON value
 */
export function answerCommand(page, name, value) {
  return page.evaluate(([name, value]) => window.fakeHost.answer(name, value), [name, value]);
}
