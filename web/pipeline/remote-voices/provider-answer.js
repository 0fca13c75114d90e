/**
 * Bounds on a remote voice's section call: how long it may take and how large its answer may be.
 * Both are far beyond what a healthy service needs for one section, so they only ever stop a
 * service that hangs, drips or floods.
 */

/**
 * Two minutes for one section: a healthy service answers a section within seconds, even while it
 * warms up a model; a service that sends its headers and then nothing must not hold the run.
 */
export const sectionCallLimitMs = 120_000;

/**
 * 16 MiB: a section of at most 450 characters is well under a minute of speech, which is under
 * 3 MB as a 24,000 Hz 16-bit WAV and about 1.3 MB as ElevenLabs' Base64 MP3 with its alignment.
 */
export const answerByteLimit = 16 * 1024 * 1024;

export const tooSlowMessage = 'Provider did not answer this section in time. Completed sections are saved.';
export const tooLargeMessage = 'Provider sent more audio than a section can hold. Completed sections are saved.';
export const incompleteMessage = 'Provider sent incomplete audio for this section. Completed sections are saved.';
/** An answer cut off on the way, or one that holds no audio the engine can decode. */
export const unusableMessage = "Provider's answer for this section could not be used. Completed sections are saved.";

/**
 * Runs `call` with a signal that aborts when the run's signal does or when the time limit passes.
 * A run's abort keeps its AbortError; the time limit fails with its own message.
 * @template T
 * @param {AbortSignal} runSignal
 * @param {(signal: AbortSignal) => Promise<T>} call
 * @param {number} [limitMs]
 * @returns {Promise<T>}
 */
export async function boundedCall(runSignal, call, limitMs = sectionCallLimitMs) {
  const controller = new AbortController();
  let timedOut = false;
  const abort = () => controller.abort();
  if (runSignal?.aborted) abort();
  runSignal?.addEventListener('abort', abort, { once: true });
  const timer = setTimeout(() => {
    timedOut = true;
    abort();
  }, limitMs);
  try {
    return await call(controller.signal);
  } catch (error) {
    if (timedOut && !runSignal?.aborted) throw new Error(tooSlowMessage);
    throw error;
  } finally {
    clearTimeout(timer);
    runSignal?.removeEventListener('abort', abort);
  }
}

/** The body's next piece; a body cut off on the way fails in the engine's words ("network error"). */
async function readPiece(reader) {
  try {
    return await reader.read();
  } catch (error) {
    if (error?.name === 'AbortError') throw error;
    throw new Error(unusableMessage);
  }
}

/**
 * Reads a response's body into one array, refusing it as soon as it is known to pass the limit:
 * from its announced length before anything is read, or else while it streams in.
 * @param {Response} response
 * @param {number} [limit] bytes
 * @returns {Promise<Uint8Array>}
 */
export async function readBoundedBody(response, limit = answerByteLimit) {
  const announced = Number(response.headers.get('Content-Length'));
  if (announced > limit) {
    response.body?.cancel().catch(() => {});
    throw new Error(tooLargeMessage);
  }
  if (!response.body) return new Uint8Array(0);
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await readPiece(reader);
    if (done) break;
    length += value.length;
    if (length > limit) {
      reader.cancel().catch(() => {});
      throw new Error(tooLargeMessage);
    }
    chunks.push(value);
  }
  if (chunks.length === 1) return chunks[0];
  const bytes = new Uint8Array(length);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}
