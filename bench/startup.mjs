// Start-up and asset-serving figures of the real application.
// Run inside a display: scripts/with-desktop.sh node --experimental-websocket bench/startup.mjs
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { executable, launchApp } from '../tests/support/app.mjs';
import { PageSession, waitForPages } from '../tests/support/cdp.mjs';
import { cpuRuntime, gpuRuntime, runtimeBuildFor } from '../web/speech/speech-runtime.js';

const runs = Number(process.env.RUNS ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function coldStart() {
  const startedAt = Date.now();
  const app = launchApp();
  try {
    const pages = await waitForPages(app.port, ['quillo://localhost/index.html'], 30000);
    const pill = await PageSession.open(pages.find((p) => p.url === 'quillo://localhost/index.html').webSocketDebuggerUrl);
    // The target is listed from its first commit on; wait for the page's own load to finish.
    let loadedAt = 0;
    while (!loadedAt) {
      loadedAt = await pill.evaluate(`(() => {
        const nav = performance.getEntriesByType('navigation')[0];
        return location.protocol === 'quillo:' && nav && nav.loadEventEnd > 0 ? performance.timeOrigin + nav.loadEventEnd : 0;
      })()`);
      if (!loadedAt) await new Promise((r) => setTimeout(r, 20));
    }
    // The build the speech worker of the application's engine loads (the engine offers no WebGPU),
    // and the larger one with the GPU engines, which only a browser with WebGPU asks for.
    const workerBinary = runtimeBuildFor(await pill.evaluate(`({ navigator: { gpu: navigator.gpu ? {} : undefined } })`)).binary;
    const served = async (binary) => {
      const times = [];
      for (let i = 0; i < 10; i += 1) {
        times.push(
          await pill.evaluate(`new Promise((resolve) => {
            const started = performance.now();
            const xhr = new XMLHttpRequest();
            xhr.open('GET', '/runtime/${binary}?' + Math.random());
            xhr.responseType = 'arraybuffer';
            xhr.onload = () => resolve(performance.now() - started);
            xhr.send();
          })`),
        );
      }
      return times;
    };
    const worker = await served(workerBinary);
    const other = await served(workerBinary === cpuRuntime.binary ? gpuRuntime.binary : cpuRuntime.binary);
    pill.close();
    return { start: loadedAt - startedAt, workerBinary, wasm: median(worker), firstWasm: worker[0], otherWasm: median(other) };
  } finally {
    await app.stop();
  }
}

const starts = [];
const wasmTimes = [];
const firstWasmTimes = [];
const otherWasmTimes = [];
let workerBinary = '';
for (let i = 0; i < runs; i += 1) {
  const measured = await coldStart();
  starts.push(measured.start);
  wasmTimes.push(measured.wasm);
  firstWasmTimes.push(measured.firstWasm);
  otherWasmTimes.push(measured.otherWasm);
  workerBinary = measured.workerBinary;
}

const manifest = JSON.parse(
  readFileSync(resolve(executable, '..', 'web/embedded/embedded_assets.json'), 'utf8'),
);
const contentBytes = manifest.reduce((sum, asset) => sum + asset.size, 0);
const executableBytes = statSync(executable).size;
const tableBytes = statSync(resolve(executable, '..', 'web/embedded/embedded_assets.bin')).size;
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;

console.log(`cold start to pill page loaded: median ${median(starts).toFixed(0)} ms over ${runs} runs ` +
  `(min ${Math.min(...starts).toFixed(0)}, max ${Math.max(...starts).toFixed(0)}); target 1500 ms`);
const sizeOf = (binary) => manifest.find((asset) => asset.path === `/runtime/${binary}`)?.size ?? NaN;
const spread = (values) => `${Math.min(...values).toFixed(1)} / ${median(values).toFixed(1)} / ${Math.max(...values).toFixed(1)} ms`;
console.log(`runtime .wasm the speech worker loads (${workerBinary}, ${mb(sizeOf(workerBinary))}) answered: first request after the start ` +
  `${spread(firstWasmTimes)}, the median of 10 requests ${spread(wasmTimes)} (min / median / max over ${runs} starts); target 60 ms`);
const otherBinary = workerBinary === cpuRuntime.binary ? gpuRuntime.binary : cpuRuntime.binary;
console.log(`  the other build, which this engine's worker never loads (${otherBinary}, ${mb(sizeOf(otherBinary))}): median ${spread(otherWasmTimes)}`);
console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
console.log(`executable ${mb(executableBytes)} holds ${manifest.length} asset paths of ${mb(contentBytes)} uncompressed ` +
  `(${(executableBytes / contentBytes * 100).toFixed(0)} %); the compressed table itself ${mb(tableBytes)}`);
