// ONNX Runtime's WebAssembly loader, standing in for the real one so that the runtime uses a
// module the speech worker has already compiled (while the file streamed in) instead of compiling
// its bytes again. The runtime imports its loader by address and calls it with its own settings,
// so the module and the loader it was built for reach it through this file's state: the worker
// imports this same address and hands them over before the runtime starts. Served as it is,
// beside /runtime/.

let handedOver = null;

/**
 * @param {WebAssembly.Module} module the runtime's module, compiled from the embedded file
 * @param {(settings: object) => Promise<object>} createRuntime the loader's factory of that build
 */
export function useCompiledRuntime(module, createRuntime) {
  handedOver = { module, createRuntime };
}

/**
 * The loader's factory with Emscripten's instantiation hook. A failed instantiation rejects the
 * runtime's start instead of leaving it waiting.
 * @param {object} settings
 */
export default function createPrecompiledRuntime(settings) {
  if (!handedOver) return Promise.reject(new Error('no compiled runtime was handed over'));
  const { module, createRuntime } = handedOver;
  let fail;
  const failure = new Promise((_, reject) => (fail = reject));
  const instantiateWasm = (imports, receiveInstance) => {
    WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module), fail);
    return {};
  };
  return Promise.race([createRuntime({ ...settings, instantiateWasm }), failure]);
}
