/**
 * Builds a folder of test pages with the application's page build settings
 * (Chromium 102 target, module workers, web/public as /) and the hosts of a
 * deployment file, by default the loopback one whose services tests start.
 */
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build, loadConfigFromFile } from 'vite';
import { phonemizerOnDemand } from '../../tools/speech-build/phonemizer-on-demand.mjs';

export const repoRoot = resolve(import.meta.dirname, '..', '..');
export const loopbackDeployment = join(repoRoot, 'deploy', 'loopback.json');

/** The page build's defines for a deployment; the config file reads QUILLO_DEPLOYMENT as it loads. */
async function definesFor(deploymentFile) {
  const previous = process.env.QUILLO_DEPLOYMENT;
  process.env.QUILLO_DEPLOYMENT = deploymentFile;
  try {
    const loaded = await loadConfigFromFile({ command: 'build', mode: 'production' }, join(repoRoot, 'vite.config.js'));
    return loaded.config.define;
  } finally {
    if (previous === undefined) delete process.env.QUILLO_DEPLOYMENT;
    else process.env.QUILLO_DEPLOYMENT = previous;
  }
}

/**
 * @param {{ pagesDir: string, outDir: string, deploymentFile?: string }} options
 *   every .html file directly in pagesDir becomes a page
 */
export async function buildTestPages({ pagesDir, outDir, deploymentFile = loopbackDeployment }) {
  execFileSync(process.execPath, [join(repoRoot, 'scripts', 'prepare-runtime.mjs')], { stdio: 'ignore' });
  const pages = readdirSync(pagesDir).filter((name) => name.endsWith('.html'));
  await build({
    configFile: false,
    root: pagesDir,
    base: '/',
    publicDir: join(repoRoot, 'web', 'public'),
    logLevel: 'warn',
    define: await definesFor(deploymentFile),
    build: {
      target: 'chrome102',
      outDir,
      emptyOutDir: true,
      assetsInlineLimit: 0,
      chunkSizeWarningLimit: 8192,
      rollupOptions: { input: Object.fromEntries(pages.map((page) => [page.replace(/\.html$/, ''), join(pagesDir, page)])) },
    },
    plugins: [phonemizerOnDemand()],
    worker: { format: 'es', plugins: () => [phonemizerOnDemand()] },
  });
}
