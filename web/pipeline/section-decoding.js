/**
 * The page's side of the section decoding worker: one worker per run, kept with the run's audio
 * context and ended when the context closes, so that the answers of a run share one worker and a
 * finished run leaves none behind.
 */

/** @type {WeakMap<BaseAudioContext, {worker: Worker, calls: Map<number, (reply: object) => void>, nextId: number}>} */
const decoders = new WeakMap();

function decoderFor(audioContext) {
  const known = decoders.get(audioContext);
  if (known) return known;
  const worker = new Worker(new URL('./section-decoder.worker.js', import.meta.url), { type: 'module' });
  const decoder = { worker, calls: new Map(), nextId: 1 };
  worker.addEventListener('message', ({ data }) => {
    const call = decoder.calls.get(data.id);
    decoder.calls.delete(data.id);
    call?.(data);
  });
  // A worker that cannot start fails the sections waiting for it, and the next call starts anew.
  worker.addEventListener('error', (event) => {
    decoders.delete(audioContext);
    for (const call of decoder.calls.values()) call({ error: { name: 'Error', message: event.message || 'The audio decoder stopped.' } });
    decoder.calls.clear();
  });
  audioContext.addEventListener('statechange', () => {
    if (audioContext.state !== 'closed') return;
    worker.terminate();
    decoders.delete(audioContext);
  });
  decoders.set(audioContext, decoder);
  return decoder;
}

/**
 * Decodes a remote voice's answer in the run's worker. The answer's bytes move to the worker.
 * @param {'wav'|'elevenlabs'} kind a WAV file, or ElevenLabs' JSON with its Base64 MP3
 * @param {Uint8Array} body the answer as received
 * @param {string} text the section text sent, for ElevenLabs' word times
 * @param {BaseAudioContext} audioContext the run's context, which the worker lives with
 * @returns {Promise<{words: [number, number][]|undefined, samples?: Float32Array, undecoded?: Uint8Array}>}
 *   the samples, or the audio's bytes when the worker could not decode them
 * @throws {Error} with the name of the platform's error (a body that is not JSON, Base64 that
 *   does not decode) or the message for a WAV cut short
 */
export function decodeAnswerOffThread(kind, body, text, audioContext) {
  const decoder = decoderFor(audioContext);
  const id = decoder.nextId++;
  const owned = body.byteOffset === 0 && body.byteLength === body.buffer.byteLength ? body.buffer : body.slice().buffer;
  return new Promise((resolve, reject) => {
    decoder.calls.set(id, (reply) => {
      if (reply.error) {
        const error = new Error(reply.error.message);
        error.name = reply.error.name;
        reject(error);
      } else {
        resolve({ words: reply.words, samples: reply.samples, undecoded: reply.undecoded && new Uint8Array(reply.undecoded) });
      }
    });
    decoder.worker.postMessage({ id, kind, body: owned, text }, [owned]);
  });
}
