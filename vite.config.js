import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import tailwindcss from '@tailwindcss/vite';
import { legacyCssBuild } from './tools/legacy-css/legacy-css.mjs';
import { entryFirst } from './tools/page-head/entry-first.mjs';
import { phonemizerOnDemand } from './tools/speech-build/phonemizer-on-demand.mjs';
import { runtimeLoaderOutside } from './tools/speech-build/runtime-loader-outside.mjs';

const root = resolve(import.meta.dirname, 'web');
const deploymentFile = process.env.QUILLO_DEPLOYMENT ?? resolve(import.meta.dirname, 'deploy/public.json');
const deployment = JSON.parse(readFileSync(deploymentFile, 'utf8'));

/** Hosts the pages talk to; a test build swaps them for loopback fakes. */
export const deploymentDefines = {
  __QUILLO_MODEL_HUB__: JSON.stringify(deployment.modelHub),
  __QUILLO_IMPORT_ORIGIN__: JSON.stringify(deployment.importOrigin),
  __QUILLO_DEEPINFRA_API__: JSON.stringify(deployment.deepinfraApi),
  __QUILLO_ELEVENLABS_API__: JSON.stringify(deployment.elevenlabsApi),
};

export default defineConfig({
  root,
  base: '/',
  publicDir: resolve(root, 'public'),
  define: deploymentDefines,
  plugins: [tailwindcss(), legacyCssBuild(), entryFirst(), phonemizerOnDemand(), runtimeLoaderOutside()],
  build: {
    // Qt WebEngine 6.4 runs Chromium 102.
    target: 'chrome102',
    outDir: process.env.QUILLO_DIST ?? resolve(import.meta.dirname, 'dist'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      input: {
        pill: resolve(root, 'index.html'),
        zones: resolve(root, 'zones.html'),
        app: resolve(root, 'app.html'),
      },
    },
  },
  worker: { format: 'es', plugins: () => [phonemizerOnDemand(), runtimeLoaderOutside()] },
  test: {
    root: import.meta.dirname,
    include: ['web/**/*.test.js', 'tests/fixtures/**/*.test.js', 'tools/**/*.test.js'],
    environment: 'node',
    // A guard against a test that hangs, never a measure of speed: on a busy machine the
    // property runs and the model checks take many times their usual second.
    testTimeout: 60_000,
  },
});
