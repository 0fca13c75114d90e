/** The one error text a page ever gets from the speech worker. */
export const voiceErrorText = 'Could not run the voice on this device. Try again or connect a provider.';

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
  } catch {
    finished = true;
    scope.postMessage({ id, type: 'error', error: voiceErrorText });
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
