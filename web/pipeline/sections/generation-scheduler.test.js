import { describe, expect, it } from 'vitest';
import { runGeneration } from './generation-scheduler.js';
import { seededRandom } from '../../test-support/seeded-random.js';

// Runs after every pending promise reaction.
const settle = () => new Promise((resolve) => setImmediate(resolve));

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((ok, fail) => [resolve, reject] = [ok, fail]);
  return { promise, resolve, reject };
}

/**
 * Runs `runGeneration` with a `generate` and a `checkpoint` whose every call
 * waits until the test finishes or fails it, and logs what happens.
 */
function startRun({ total, saved = [], concurrency, aborted = false }) {
  const controller = new AbortController();
  if (aborted) controller.abort();
  const log = [];
  const open = new Map(); // "generate 1" or "store 1" → its deferred
  const call = (name) => {
    log.push(name);
    open.set(name, deferred());
    return open.get(name).promise;
  };
  let outcome;
  runGeneration({
    total,
    saved: new Set(saved),
    concurrency,
    signal: controller.signal,
    generate: (index) => call(`generate ${index}`),
    checkpoint: (index, result) => call(`store ${index}`).then(() => log.push(`stored ${index} ${result}`)),
  }).then(
    () => (outcome = 'completed'),
    (error) => (outcome = error),
  );
  const settleCall = (name, settleWith) => async (index, error) => {
    const pending = open.get(`${name} ${index}`);
    open.delete(`${name} ${index}`);
    settleWith(pending, index, error);
    await settle();
  };
  return {
    log,
    controller,
    outcome: () => outcome,
    /** The calls still waiting, e.g. ["generate 2", "store 1"]. */
    waiting: () => [...open.keys()],
    generated: settleCall('generate', (pending, index) => pending.resolve(`audio${index}`)),
    generateFails: settleCall('generate', (pending, _, error) => pending.reject(error)),
    stored: settleCall('store', (pending) => pending.resolve()),
    storeFails: settleCall('store', (pending, _, error) => pending.reject(error)),
  };
}

const expectStopped = (error) => {
  expect(error).toBeInstanceOf(DOMException);
  expect([error.name, error.message]).toEqual(['AbortError', 'Stopped']);
};

describe('runGeneration', () => {
  it('makes and stores only the missing sections, in ascending order, with one loop', async () => {
    const run = startRun({ total: 4, saved: [0, 2] });
    await settle();
    await run.generated(1);
    await run.stored(1);
    await run.generated(3);
    expect(run.outcome()).toBeUndefined();
    await run.stored(3);
    expect(run.log).toEqual(['generate 1', 'store 1', 'stored 1 audio1', 'generate 3', 'store 3', 'stored 3 audio3']);
    expect(run.outcome()).toBe('completed');
  });

  it.each([
    ['no sections', { total: 0 }],
    ['every section saved', { total: 2, saved: [0, 1] }],
  ])('with %s completes without generating, or stops when aborted', async (_, options) => {
    const live = startRun(options);
    const aborted = startRun({ ...options, aborted: true });
    await settle();
    expect(live.outcome()).toBe('completed');
    expectStopped(aborted.outcome());
    expect([...live.log, ...aborted.log]).toEqual([]);
  });

  it('generates nothing when the signal is aborted before the call', async () => {
    const run = startRun({ total: 3, concurrency: 2, aborted: true });
    await settle();
    expect(run.log).toEqual([]);
    expectStopped(run.outcome());
  });

  it.each([
    [undefined, 1], [1, 1], [0, 1], [-3, 1], [NaN, 1], [1.5, 1], [2, 2], [5, 2],
  ])('with concurrency %s keeps %i sections in flight', async (concurrency, loops) => {
    const run = startRun({ total: 4, concurrency });
    await settle();
    expect(run.log).toEqual(['generate 0', 'generate 1'].slice(0, loops));
  });

  it('stores in the order sections finish, one store at a time', async () => {
    const run = startRun({ total: 2, concurrency: 2 });
    await settle();
    await run.generated(1);
    await run.generated(0);
    expect(run.log).toEqual(['generate 0', 'generate 1', 'store 1']);
    await run.stored(1);
    expect(run.log.slice(3)).toEqual(['stored 1 audio1', 'store 0']);
    await run.stored(0);
    expect(run.outcome()).toBe('completed');
  });

  it('after a failed section finishes the one under way, starts no other and reports the first failure', async () => {
    const first = new Error('voice failed on 1');
    const run = startRun({ total: 4, concurrency: 2 });
    await settle();
    await run.generateFails(1, first);
    expect(run.outcome()).toBeUndefined();
    await run.generated(0);
    await run.stored(0);
    expect(run.log).toEqual(['generate 0', 'generate 1', 'store 0', 'stored 0 audio0']);
    expect(run.outcome()).toBe(first);
  });

  it('drops a later failure of the section under way', async () => {
    const first = new Error('first');
    const run = startRun({ total: 4, concurrency: 2 });
    await settle();
    await run.generateFails(0, first);
    await run.generateFails(1, new Error('second'));
    expect(run.log).toEqual(['generate 0', 'generate 1']);
    expect(run.outcome()).toBe(first);
  });

  it('after a failed store still runs the store already waiting, then fails with the store error', async () => {
    const storeError = new Error('disk full');
    const run = startRun({ total: 4, concurrency: 2 });
    await settle();
    await run.generated(0);
    await run.generated(1);
    await run.storeFails(0, storeError);
    expect(run.log).toEqual(['generate 0', 'generate 1', 'store 0', 'store 1']);
    await run.stored(1);
    expect(run.log.at(-1)).toBe('stored 1 audio1');
    expect(run.outcome()).toBe(storeError);
  });

  it('finishes and stores a section whose generation ignores the abort, then stops', async () => {
    const run = startRun({ total: 3 });
    await settle();
    run.controller.abort();
    await run.generated(0);
    await run.stored(0);
    expect(run.log).toEqual(['generate 0', 'store 0', 'stored 0 audio0']);
    expectStopped(run.outcome());
  });

  it('reports the failure of an aborted generation rather than "Stopped"', async () => {
    const abortError = new DOMException('The operation was aborted.', 'AbortError');
    const run = startRun({ total: 3 });
    await settle();
    run.controller.abort();
    await run.generateFails(0, abortError);
    expect(run.outcome()).toBe(abortError);
  });
});

describe('runGeneration under random timing', () => {
  /**
   * Settles the waiting calls in a seeded random order, with rare failures
   * and an occasional abort, and records what the rules are checked against.
   */
  async function randomRun(seed) {
    const random = seededRandom(seed);
    const total = random.int(0, 8);
    const saved = Array.from({ length: total }, (_, i) => i).filter(() => random.next() < 0.3);
    const concurrency = random.int(1, 2);
    const run = startRun({ total, saved, concurrency });
    const pending = Array.from({ length: total }, (_, i) => i).filter((i) => !saved.includes(i));
    const facts = { pending, concurrency, failures: [], finished: [], startedAtStop: undefined, mostInFlight: 0, mostStoring: 0 };
    const startedCount = () => run.log.filter((entry) => entry.startsWith('generate')).length;
    let sectionsDone = 0;

    await settle();
    while (run.outcome() === undefined) {
      facts.mostInFlight = Math.max(facts.mostInFlight, startedCount() - sectionsDone);
      facts.mostStoring = Math.max(facts.mostStoring, run.waiting().filter((name) => name.startsWith('store')).length);
      if (run.waiting().length === 0) break; // a hang: the outcome check below fails
      const name = random.pick(run.waiting());
      const [kind, index] = [name.split(' ')[0], Number(name.split(' ')[1])];
      if (random.next() < 0.03) {
        run.controller.abort();
        facts.startedAtStop ??= startedCount();
      }
      if (random.next() < 0.05) {
        const error = new Error(`${name} failed`);
        facts.failures.push(error);
        facts.startedAtStop ??= startedCount();
        sectionsDone++;
        await (kind === 'generate' ? run.generateFails(index, error) : run.storeFails(index, error));
      } else if (kind === 'generate') {
        facts.finished.push(index);
        await run.generated(index);
      } else {
        sectionsDone++;
        await run.stored(index);
      }
    }
    return { run, ...facts };
  }

  it('keeps every ordering rule for 400 seeded schedules', async () => {
    for (let seed = 0; seed < 400; seed++) {
      const { run, pending, concurrency, failures, finished, startedAtStop, ...most } = await randomRun(seed);
      const message = `seed ${seed}`;
      const indices = (kind) =>
        run.log.filter((entry) => entry.startsWith(`${kind} `)).map((entry) => Number(entry.split(' ')[1]));

      // Indices are handed out once each, ascending, and none after a failure or an abort.
      const generated = indices('generate');
      expect(generated, message).toEqual(pending.slice(0, generated.length));
      if (startedAtStop !== undefined) expect(generated.length, message).toBe(startedAtStop);
      expect(most.mostInFlight, message).toBeLessThanOrEqual(concurrency);
      // Stores start in the order the sections finished, never two at once.
      expect(most.mostStoring, message).toBeLessThanOrEqual(1);
      expect(indices('store'), message).toEqual(finished);

      const outcome = run.outcome();
      if (failures.length > 0) expect(outcome, message).toBe(failures[0]);
      else if (startedAtStop !== undefined) expect([outcome.name, outcome.message], message).toEqual(['AbortError', 'Stopped']);
      else {
        expect(outcome, message).toBe('completed');
        expect(indices('stored'), message).toEqual(finished);
        expect([...finished].sort((a, b) => a - b), message).toEqual(pending);
      }
    }
  });
});
