import { SpeechEngine } from '../speech-engine.js';

/** The engine's load error text, written out as users see it. */
export const loadErrorText =
  'The voice engine could not load. Close all Quillo tabs and app windows, then reopen and continue this sarv. Saved sections are kept.';

/** A speech worker stand-in that records what the engine sends and lets a test answer. */
export class FakeWorker extends EventTarget {
  constructor() {
    super();
    /** @type {object[]} */
    this.sent = [];
    this.terminated = false;
  }

  postMessage(message) {
    this.sent.push(message);
  }

  terminate() {
    this.terminated = true;
  }

  /** Delivers one reply to the engine. */
  reply(data) {
    this.dispatchEvent(new MessageEvent('message', { data }));
  }

  /** Answers the last request with its final reply. */
  finish(fields) {
    const { id, type } = this.sent.at(-1);
    this.reply(type === 'prepare' ? { id, type: 'ready', backend: 'wasm', setupMs: 1, ...fields } : { id, type: 'audio', ...fields });
  }

  crash() {
    this.dispatchEvent(new Event('error'));
  }
}

/** A makeWorker that hands out FakeWorkers and keeps them in `workers`. */
export function fakeWorkerFactory() {
  const workers = [];
  const makeWorker = () => {
    const worker = new FakeWorker();
    workers.push(worker);
    return worker;
  };
  return { workers, makeWorker, latest: () => workers.at(-1) };
}

/**
 * A SpeechEngine on FakeWorkers.
 * @param {{ recycleWorkers?: boolean }} [options]
 */
export function engineWithFakeWorkers(options = { recycleWorkers: false }) {
  const factory = fakeWorkerFactory();
  return { ...factory, engine: SpeechEngine(factory.makeWorker, options) };
}
