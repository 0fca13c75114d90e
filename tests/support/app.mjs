// Starts the real application for end-to-end tests: its own data directory, its own
// remote-debugging port, on the display the test command started.
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '../..');

/** The executable of the test build (loopback services, test switches). */
export const executable = process.env.QUILLO_EXECUTABLE ?? join(root, 'build/test/quillo');

export const pageUrls = ['quillo://localhost/index.html', 'quillo://localhost/zones.html', 'quillo://localhost/app.html'];

let nextPort = 9300 + (process.pid % 200);

/**
 * Launches the application.
 * @param {{env?: object, dataDir?: string, port?: number}} [options]
 */
export function launchApp(options = {}) {
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'quillo-data-'));
  const port = options.port ?? nextPort++;
  // The single-instance channel lives in the runtime directory (the temporary one without it):
  // one of each per data directory lets test files run their applications side by side, and a
  // second launch with the same data directory finds the first.
  const tmpDir = join(dataDir, 'tmp');
  const runtimeDir = join(dataDir, 'runtime');
  mkdirSync(tmpDir, { recursive: true });
  mkdirSync(runtimeDir, { recursive: true });
  chmodSync(runtimeDir, 0o700);
  const env = {
    ...process.env,
    XDG_DATA_HOME: dataDir,
    XDG_RUNTIME_DIR: runtimeDir,
    TMPDIR: tmpDir,
    QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    ...options.env,
  };
  const child = spawn(executable, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const exited = new Promise((resolveExit) => child.on('exit', (code, signal) => resolveExit({ code, signal })));
  return {
    child,
    port,
    dataDir,
    output,
    exited,
    env,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
      if (!options.dataDir) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** Resolves with the exit of `app`, or rejects after `ms`. */
export function exitWithin(app, ms) {
  return Promise.race([
    app.exited,
    new Promise((_, reject) => setTimeout(() => reject(new Error(`still running after ${ms} ms`)), ms)),
  ]);
}
