import { resolve } from 'node:path';

const standIn = resolve(import.meta.dirname, '../../web/speech/phonemizer-on-demand.js');

/**
 * Gives kokoro-js, which imports the phonemizer statically, the stand-in that
 * loads it on demand; the stand-in itself reaches the real one.
 * @returns {import('vite').Plugin}
 */
export function phonemizerOnDemand() {
  return {
    name: 'phonemizer-on-demand',
    enforce: 'pre',
    resolveId(source, importer) {
      if (source !== 'phonemizer' || !importer || importer === standIn) return null;
      return /[\\/]node_modules[\\/]kokoro-js[\\/]/.test(importer) ? standIn : null;
    },
  };
}
