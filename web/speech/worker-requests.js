import { VoiceLoadError, voiceErrorText, voiceLoadErrorText } from './voice-errors.js';

export { voiceErrorText, voiceLoadErrorText };

/**
 * Serves one request: progress replies while it runs, then exactly one final
 * reply. Samples travel by transfer, so the worker keeps no copy.
 */
async function serveRequest(scope, handleRequest, request) {
  const id = request?.id;
  let finished = false;
  // A late download event of an abandoned load must not follow the final reply.
  const report = (reply) => {
    if (!finished) scope.postMessage({ id, ...reply });
  };
  try {
    const reply = await handleRequest(request, report);
    finished = true;
    const transfer = ArrayBuffer.isView(reply.samples) ? [reply.samples.buffer] : [];
    scope.postMessage({ id, ...reply }, transfer);
  } catch (error) {
    finished = true;
    // Only the kind of failure reaches the page, never its details.
    const text = error instanceof VoiceLoadError ? voiceLoadErrorText : voiceErrorText;
    scope.postMessage({ id, type: 'error', error: text });
  }
}

/**
 * Answers the EngineRequest messages that reach `scope`, one at a time in
 * arrival order, whatever their type.
 * @param {{ addEventListener: Function, postMessage: Function }} scope the worker's global scope
 * @param {(request: any, report: (reply: object) => void) => Promise<object>} handleRequest a VoiceRunner handler
 */
export function serveWorkerRequests(scope, handleRequest) {
  let chain = Promise.resolve();
  scope.addEventListener('message', (event) => {
    const request = event.data;
    chain = chain.then(() => serveRequest(scope, handleRequest, request));
  });
}
