// Records how the worker's WebAssembly is compiled and instantiated (from bytes or from a module)
// and answers a "wasm-calls" message with the list. Imported before the worker's own modules.
const calls = [];
for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
  const original = WebAssembly[name];
  WebAssembly[name] = (source, ...rest) => {
    calls.push(`${name} ${source instanceof WebAssembly.Module ? 'module' : 'bytes'}`);
    return original.call(WebAssembly, source, ...rest);
  };
}
self.addEventListener('message', ({ data }) => {
  if (data?.type === 'wasm-calls') self.postMessage({ id: data.id, type: 'wasm-calls', calls });
});
