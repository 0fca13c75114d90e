/**
 * Makes the sections of a sarv that are not stored yet and stores each one
 * as soon as it is made. One or two loops take the missing indices in
 * ascending order from a shared cursor; the stores run strictly one after
 * another, in the order the sections finished, so each store sees the
 * previous one's result. After the first failure, or once the signal is
 * aborted, no new section is started; sections already under way are still
 * finished and stored.
 * @template Result
 * @param {object} options
 * @param {number} options.total the number of sections of the sarv
 * @param {{has(index: number): boolean}} options.saved indices already stored; skipped
 * @param {number} [options.concurrency] sections in flight: 2 for 2 or more, otherwise 1
 * @param {AbortSignal} options.signal tested before each new section is started
 * @param {(index: number) => Promise<Result>} options.generate makes one section
 * @param {(index: number, result: Result) => Promise<void>} options.checkpoint stores one section
 * @returns {Promise<void>} fulfils when every missing section is stored; rejects with
 *   the first failure of `generate` or `checkpoint`, or else, when the signal is
 *   aborted, with a DOMException "Stopped" named "AbortError"
 */
export async function runGeneration({ total, saved, concurrency = 1, signal, generate, checkpoint }) {
  const pending = [];
  for (let index = 0; index < total; index++) if (!saved.has(index)) pending.push(index);

  let cursor = 0;
  let failed = false;
  let failure;
  let checkpointTail = Promise.resolve();

  const loop = async () => {
    while (!failed && !signal.aborted && cursor < pending.length) {
      const index = pending[cursor++];
      try {
        const result = await generate(index);
        const stored = checkpointTail.then(() => checkpoint(index, result));
        // The next store waits for this one to settle, whether it succeeds or not.
        checkpointTail = stored.catch(() => {});
        await stored;
      } catch (error) {
        if (!failed) [failed, failure] = [true, error];
      }
    }
  };

  // Written so that NaN and fractions below 2 also give one loop.
  const loopCount = concurrency >= 2 ? 2 : 1;
  await Promise.all(Array.from({ length: loopCount }, loop));
  if (failed) throw failure;
  if (signal.aborted) throw new DOMException('Stopped', 'AbortError');
}
