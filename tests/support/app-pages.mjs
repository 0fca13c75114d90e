/**
 * The application's own pages (pill, zones, library), built by the real page
 * build with the loopback deployment and served on 127.0.0.1 under the same
 * content-security policy that the application puts into every page, so
 * that inline scripts and eval fail here as they do in the app.
 */
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startModelHub } from '../fixtures/model-hub.mjs';
import { loopbackDeployment, repoRoot } from './build-pages.mjs';
import { startStaticServer } from './static-server.mjs';

export const appPagesOut = join(repoRoot, 'build', 'browser-app-pages');

/** Runs `npm run build` into `appPagesOut` with the loopback deployment. */
export function buildAppPages() {
  execFileSync('npm', ['run', '--silent', 'build'], {
    cwd: repoRoot,
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...process.env, QUILLO_DIST: appPagesOut, QUILLO_DEPLOYMENT: loopbackDeployment },
  });
}

/**
 * The pages' policy for a deployment, composed as cmake/Deployment.cmake
 * composes it for the application; keep the two in step.
 * @param {string} [deploymentFile]
 */
export function pagePolicy(deploymentFile = loopbackDeployment) {
  const d = JSON.parse(readFileSync(deploymentFile, 'utf8'));
  const hubs = [d.modelHub, ...d.modelHubSubdomains].join(' ');
  return [
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "worker-src 'self' blob:",
    `connect-src 'self' ipc: http://ipc.localhost data: blob: ${hubs} ${d.contentNetwork} ${d.deepinfraApi} ${d.elevenlabsApi}`,
    "media-src 'self' blob:",
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data:",
    "object-src 'none'",
    "base-uri 'self'",
  ].join('; ');
}

/**
 * Serves the built pages, with the tiny-model hub on its loopback port when asked.
 * @param {{ withModelHub?: boolean }} [options]
 * @returns {Promise<{ url: string, hub: Awaited<ReturnType<typeof startModelHub>> | null, close: () => Promise<void> }>}
 */
export async function startAppPagesSite({ withModelHub = false } = {}) {
  const hub = withModelHub ? await startModelHub() : null;
  const site = await startStaticServer({ root: appPagesOut, headers: { 'Content-Security-Policy': pagePolicy() } });
  return {
    url: site.url,
    hub,
    async close() {
      await site.close();
      await hub?.close();
    },
  };
}
