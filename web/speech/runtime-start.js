/**
 * Starts compiling the runtime's WebAssembly while the speech worker's modules
 * are evaluated: the worker imports this module before the inference
 * libraries, so reading and compiling the 21 MB file overlaps their
 * evaluation instead of following the first request.
 */
import { compileRuntime, precompiledLoaderPath, runtimeBinaryFile, runtimeFolder } from './speech-runtime.js';

/** The loader stand-in that gives the runtime the compiled module. */
export const precompiledLoaderUrl = new URL(precompiledLoaderPath, self.location.href).href;

let handedOver = null;

/**
 * Compiles the runtime once and hands it to the loader stand-in; a failed
 * read or compile is tried again at the next call.
 * @returns {Promise<void>}
 */
export function ensureCompiledRuntime() {
  handedOver ??= Promise.all([
    compileRuntime(runtimeFolder(self.location) + runtimeBinaryFile),
    import(/* @vite-ignore */ precompiledLoaderUrl),
  ]).then(
    ([module, loader]) => loader.useCompiledRuntime(module),
    (error) => {
      handedOver = null;
      throw error;
    },
  );
  return handedOver;
}

// A failure here is met again, and reported, by the first request's own call.
ensureCompiledRuntime().catch(() => {});
