// ONNX Runtime's WebAssembly loader, standing in for the real one so that the runtime uses a
// module the speech worker has already compiled (while the file streamed in) instead of compiling
// its bytes again. The runtime imports its loader by address and calls it with its own settings,
// so the module reaches it through this file's state: the worker imports this same address and
// hands the module over before the runtime starts. Served as it is, beside /runtime/.
import createRuntime from '../runtime/ort-wasm-simd-threaded.jsep.mjs';

let compiledModule = null;

/** @param {WebAssembly.Module} module the runtime's module, compiled from the embedded file */
export function useCompiledRuntime(module) {
  compiledModule = module;
}

/**
 * The loader's factory with Emscripten's instantiation hook. A failed instantiation rejects the
 * runtime's start instead of leaving it waiting.
 * @param {object} settings
 */
export default function createPrecompiledRuntime(settings) {
  const module = compiledModule;
  if (!module) return createRuntime(settings);
  let fail;
  const failure = new Promise((_, reject) => (fail = reject));
  const instantiateWasm = (imports, receiveInstance) => {
    WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module), fail);
    return {};
  };
  return Promise.race([createRuntime({ ...settings, instantiateWasm }), failure]);
}
