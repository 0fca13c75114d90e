/**
 * Where the speech worker's inference runtime and model files come from.
 * The application serves the runtime from its own origin under /runtime/;
 * the model files come from the model hub of the build's deployment.
 */

/** The runtime's WebAssembly loader module, embedded under /runtime/. */
export const runtimeLoaderFile = 'ort-wasm-simd-threaded.jsep.mjs';
/** The runtime's WebAssembly file, embedded under /runtime/. */
export const runtimeBinaryFile = 'ort-wasm-simd-threaded.jsep.wasm';
/** The stand-in for the runtime's loader that takes a module compiled beforehand (web/public/speech/). */
export const precompiledLoaderPath = '/speech/precompiled-runtime.mjs';

// kokoro-js fetches voice style files from this fixed address.
const fixedVoicePrefix = 'https://huggingface.co/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/voices/';

/**
 * The absolute address of the /runtime/ folder of the scope's own origin.
 * Resolved against the script's address because a custom scheme may report
 * an opaque origin.
 * @param {{ href: string }} location
 */
export function runtimeFolder(location) {
  return new URL('/runtime/', location.href).href;
}

/**
 * How many WebAssembly threads to ask for: several where the page allows
 * shared memory (cross-origin isolated, or SharedArrayBuffer switched on as
 * in the application's web views), otherwise one.
 * @param {{ crossOriginIsolated?: boolean, SharedArrayBuffer?: unknown, navigator?: { hardwareConcurrency?: number } }} scope
 */
export function wasmThreadCount(scope) {
  const sharedMemory = scope.crossOriginIsolated === true || typeof scope.SharedArrayBuffer === 'function';
  if (!sharedMemory) return 1;
  return Math.min(4, Math.ceil((scope.navigator?.hardwareConcurrency || 1) / 2));
}

/**
 * Reads a file with XMLHttpRequest: Qt WebEngine 6.4 refuses fetch() on the
 * application's own scheme but serves XHR.
 * @template {'arraybuffer' | 'blob'} T
 * @param {string} url
 * @param {T} responseType
 * @param {typeof XMLHttpRequest} [Request]
 * @returns {Promise<T extends 'blob' ? Blob : ArrayBuffer>}
 */
export function readFile(url, responseType, Request = XMLHttpRequest) {
  return new Promise((resolve, reject) => {
    const xhr = new Request();
    xhr.open('GET', url);
    xhr.responseType = responseType;
    // Custom schemes may answer with status 0 on success.
    xhr.onload = () =>
      (xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300)) && (xhr.response?.byteLength ?? xhr.response?.size)
        ? resolve(xhr.response)
        : reject(new Error(`${url}: status ${xhr.status}`));
    xhr.onerror = () => reject(new Error(`${url}: not readable`));
    xhr.send();
  });
}

/**
 * Reads a file as an ArrayBuffer.
 * @param {string} url
 * @param {typeof XMLHttpRequest} [Request]
 * @returns {Promise<ArrayBuffer>}
 */
export const readBinary = (url, Request = XMLHttpRequest) => readFile(url, 'arraybuffer', Request);

/**
 * Compiles the runtime's WebAssembly from its file. Read as a Blob, the file
 * reaches the streaming compiler without its 21 MB being copied on the
 * worker's thread, as an ArrayBuffer's would be twice (out of the request,
 * then into the compiler).
 * @param {string} url
 * @param {{ Request?: typeof XMLHttpRequest, compileStreaming?: (source: Response) => Promise<WebAssembly.Module> }} [tools]
 * @returns {Promise<WebAssembly.Module>}
 */
export async function compileRuntime(url, { Request = XMLHttpRequest, compileStreaming = (source) => WebAssembly.compileStreaming(source) } = {}) {
  const file = await readFile(url, 'blob', Request);
  return compileStreaming(new Response(file, { headers: { 'Content-Type': 'application/wasm' } }));
}

/**
 * Sends kokoro-js's voice downloads to the deployment's model hub; its
 * address for them is fixed, unlike the model loader's `remoteHost`. The
 * Cache Storage key stays the fixed address.
 * @param {{ fetch: typeof fetch }} scope
 * @param {string} hubHost e.g. "http://127.0.0.1:47811"
 */
export function routeVoiceDownloads(scope, hubHost) {
  const hubPrefix = fixedVoicePrefix.replace('https://huggingface.co/', `${hubHost.replace(/\/+$/, '')}/`);
  if (hubPrefix === fixedVoicePrefix) return;
  const fetchDirect = scope.fetch.bind(scope);
  scope.fetch = (input, init) =>
    fetchDirect(typeof input === 'string' && input.startsWith(fixedVoicePrefix) ? hubPrefix + input.slice(fixedVoicePrefix.length) : input, init);
}
