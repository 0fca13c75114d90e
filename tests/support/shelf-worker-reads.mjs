/**
 * Runs in a library page before its modules (an init script): counts each request to the shelf
 * worker, which reads the library off the page's thread, in `window.libraryReads`, beside the
 * reads a test counts on the page itself.
 */
export function countShelfWorkerReads() {
  window.Worker = class extends window.Worker {
    constructor(url, options) {
      super(url, options);
      this.readsLibrary = String(url).includes('shelf');
    }

    postMessage(...args) {
      if (this.readsLibrary) window.libraryReads = (window.libraryReads ?? 0) + 1;
      super.postMessage(...args);
    }
  };
}
