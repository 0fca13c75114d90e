// Records the WebAssembly files the worker reads (address and size) and answers a
// "runtime-reads" message with the list, with the worker's own script and every request it made
// (address and start on the worker's clock). Imported before the worker's own modules.
const reads = [];
const open = XMLHttpRequest.prototype.open;
XMLHttpRequest.prototype.open = function recordedOpen(method, url, ...rest) {
  if (String(url).endsWith('.wasm')) {
    this.addEventListener('load', () => reads.push({ file: new URL(url, self.location.href).pathname, size: this.response?.size ?? this.response?.byteLength }));
  }
  return open.call(this, method, url, ...rest);
};
self.addEventListener('message', ({ data }) => {
  if (data?.type !== 'runtime-reads') return;
  const requests = performance.getEntriesByType('resource').map(({ name, startTime }) => ({ name, startTime }));
  self.postMessage({ id: data.id, type: 'runtime-reads', reads, script: self.location.href, requests });
});
