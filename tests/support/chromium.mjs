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
 * Flags that give WebGPU a software adapter (SwiftShader over Vulkan), so the
 * GPU engine runs without a GPU; they take the place of --disable-gpu.
 */
export const softwareWebGpuArgs = [
  '--enable-unsafe-webgpu',
  '--enable-features=Vulkan',
  '--use-vulkan=swiftshader',
  '--use-webgpu-adapter=swiftshader',
  '--use-angle=swiftshader',
  '--disable-vulkan-surface',
];

// Chromium keeps only the last --enable-features switch, so join them into one.
function mergeFeatureSwitches(args) {
  const prefix = '--enable-features=';
  const features = args.filter((arg) => arg.startsWith(prefix)).flatMap((arg) => arg.slice(prefix.length).split(','));
  const others = args.filter((arg) => !arg.startsWith(prefix));
  return features.length ? [...others, prefix + [...new Set(features)].join(',')] : others;
}

/**
 * @param {{ args?: string[], userDataDir?: string, softwareGpu?: boolean, locale?: string }} [options]
 * @returns {Promise<{ context: import('playwright-core').BrowserContext, userDataDir: string, close: (options?: { keepProfile?: boolean }) => Promise<void> }>}
 */
export async function launchChromium({ args = [], userDataDir, softwareGpu = false, locale } = {}) {
  const profile = userDataDir ?? (await mkdtemp(join(tmpdir(), 'quillo-chromium-')));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    ...(locale ? { locale } : {}),
    args: mergeFeatureSwitches(
      softwareGpu
        ? [...chromiumArgs.filter((arg) => arg !== '--disable-gpu'), ...softwareWebGpuArgs, ...args]
        : [...chromiumArgs, ...args],
    ),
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
