// Takes away what Chromium 102 (Qt WebEngine 6.4) lacks, so a worker built on
// this module runs on the polyfills alone.
delete ReadableStream.prototype[Symbol.asyncIterator];
delete ReadableStream.prototype.values;
delete Promise.withResolvers;
delete ArrayBuffer.prototype.transfer;
