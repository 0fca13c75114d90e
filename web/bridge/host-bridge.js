// Injected by the native shell into its own pages before any page script runs, after the
// web channel's client. It publishes `__QUILLO_HOST__`: invoke(name, args) and listen(name, handler).
(() => {
  'use strict';
  if (location.protocol !== 'quillo:' || typeof qt === 'undefined' || !qt.webChannelTransport) return;

  const pending = new Map();
  const listeners = new Map();
  let nextCallId = 1;
  let resolveHost;
  const hostReady = new Promise((resolve) => {
    resolveHost = resolve;
  });

  const parse = (text) => (text === '' || text === undefined ? null : JSON.parse(text));

  // eslint-disable-next-line no-undef
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const host = channel.objects.host;
    host.reply.connect((id, ok, value) => {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(parse(value));
      else call.reject(parse(value));
    });
    host.event.connect((name, payload) => {
      const handlers = listeners.get(name);
      if (!handlers) return;
      const event = { event: name, payload: parse(payload) };
      for (const handler of [...handlers]) {
        try {
          handler(event);
        } catch (error) {
          console.error(error);
        }
      }
    });
    resolveHost(host);
  });

  const api = Object.freeze({
    invoke(name, args = {}) {
      const id = nextCallId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        hostReady.then((host) => host.invoke(id, String(name), JSON.stringify(args ?? {})));
      });
    },
    listen(name, handler) {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(handler);
      return hostReady.then(() => () => listeners.get(name)?.delete(handler));
    },
  });
  Object.defineProperty(globalThis, '__QUILLO_HOST__', { value: api, enumerable: false, configurable: false });
})();
