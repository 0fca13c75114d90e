/**
 * Gives the importers of onnxruntime-web its entry without a WebAssembly
 * loader of its own: the speech worker hands the runtime the loader of the
 * build it compiled, so the bundled loader and the copy of its 21 MB file the
 * bundle would emit beside the pages would never be used.
 * @returns {import('vite').Plugin}
 */
export function runtimeLoaderOutside() {
  return {
    name: 'runtime-loader-outside',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      if (source !== 'onnxruntime-web') return null;
      const bundled = await this.resolve(source, importer, { ...options, skipSelf: true });
      if (!bundled || !/[\\/]ort\.bundle\.min\.mjs$/.test(bundled.id)) return bundled;
      return { ...bundled, id: bundled.id.replace(/ort\.bundle\.min\.mjs$/, 'ort.min.mjs') };
    },
  };
}
