/**
 * Starts compiling the runtime's WebAssembly while the speech worker's modules
 * are evaluated: the worker imports this module before the inference
 * libraries, so reading and compiling the file overlaps their evaluation
 * instead of following the first request.
 */
import { compileRuntime, precompiledLoaderPath, runtimeBuildFor, runtimeFolder } from './speech-runtime.js';

/** The loader stand-in that gives the runtime the compiled module. */
export const precompiledLoaderUrl = new URL(precompiledLoaderPath, self.location.href).href;

const runtime = runtimeBuildFor(self);
/** The runtime's WebAssembly file this worker compiles. */
export const runtimeBinaryUrl = runtimeFolder(self.location) + runtime.binary;
const runtimeLoaderUrl = runtimeFolder(self.location) + runtime.loader;

let handedOver = null;

/**
 * Compiles the runtime once and hands it, with its own loader, to the loader
 * stand-in; a failed read or compile is tried again at the next call.
 * @returns {Promise<void>}
 */
export function ensureCompiledRuntime() {
  handedOver ??= Promise.all([
    compileRuntime(runtimeBinaryUrl),
    import(/* @vite-ignore */ precompiledLoaderUrl),
    import(/* @vite-ignore */ runtimeLoaderUrl),
  ]).then(
    ([module, standIn, loader]) => standIn.useCompiledRuntime(module, loader.default),
    (error) => {
      handedOver = null;
      throw error;
    },
  );
  return handedOver;
}

// A failure here is met again, and reported, by the first request's own call.
ensureCompiledRuntime().catch(() => {});
