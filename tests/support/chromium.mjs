/**
 * Starts Debian's Chromium through playwright-core for page tests (the
 * playwright browser download is not available here). Each launch gets a
 * fresh profile folder unless one is given, so Cache Storage and IndexedDB
 * start empty; reuse `userDataDir` to start a browser on a warm profile.
 */
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.QUILLO_CHROMIUM ?? '/usr/bin/chromium';

/** Flags for a quiet, offline-friendly headless run. */
export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Flag that the application's web views run with: WebAssembly threads
 * without cross-origin isolation.
 */
export const sharedMemoryArg = '--enable-features=SharedArrayBuffer';

/**
 * @param {{ args?: string[], userDataDir?: string }} [options]
 * @returns {Promise<{ context: import('playwright-core').BrowserContext, userDataDir: string, close: (options?: { keepProfile?: boolean }) => Promise<void> }>}
 */
export async function launchChromium({ args = [], userDataDir } = {}) {
  const profile = userDataDir ?? (await mkdtemp(join(tmpdir(), 'quillo-chromium-')));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: [...chromiumArgs, ...args],
  });
  return {
    context,
    userDataDir: profile,
    async close({ keepProfile = false } = {}) {
      await context.close();
      if (!keepProfile) await rm(profile, { recursive: true, force: true });
    },
  };
}
