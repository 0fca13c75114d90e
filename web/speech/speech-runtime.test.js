import { describe, expect, it } from 'vitest';
import { compileRuntime, readBinary, readFile, routeVoiceDownloads, runtimeFolder, wasmThreadCount } from './speech-runtime.js';

describe('speech runtime settings', () => {
  it.each([
    ['http://127.0.0.1:4173/assets/speech.worker-abc.js', 'http://127.0.0.1:4173/runtime/'],
    ['quillo://app/assets/speech.worker-abc.js', 'quillo://app/runtime/'],
  ])('puts the runtime of %s under %s', (href, folder) => {
    expect(runtimeFolder({ href })).toBe(folder);
  });

  it.each([
    [{ crossOriginIsolated: true, navigator: { hardwareConcurrency: 8 } }, 4],
    [{ crossOriginIsolated: false, SharedArrayBuffer, navigator: { hardwareConcurrency: 4 } }, 2],
    [{ crossOriginIsolated: true, navigator: { hardwareConcurrency: 32 } }, 4],
    [{ crossOriginIsolated: false, navigator: { hardwareConcurrency: 8 } }, 1],
  ])('asks for as many threads as the scope allows (%#)', (scope, threads) => {
    expect(wasmThreadCount(scope)).toBe(threads);
  });

  it('sends kokoro-js voice downloads to the deployment hub and nothing else', async () => {
    const fetched = [];
    const scope = { fetch: async (input) => fetched.push(input) };
    routeVoiceDownloads(scope, 'http://127.0.0.1:47811/');
    await scope.fetch('https://huggingface.co/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/voices/af_heart.bin');
    await scope.fetch('https://huggingface.co/other/repo/resolve/main/x.bin');
    expect(fetched).toEqual([
      'http://127.0.0.1:47811/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/voices/af_heart.bin',
      'https://huggingface.co/other/repo/resolve/main/x.bin',
    ]);

    const publicScope = { fetch: () => {} };
    const original = publicScope.fetch;
    routeVoiceDownloads(publicScope, 'https://huggingface.co');
    expect(publicScope.fetch).toBe(original);
  });

  /** An XMLHttpRequest that answers every request with `status` and `response`. */
  const answering = (status, response) =>
    class FakeRequest {
      open(method, url) {
        this.url = url;
      }
      send() {
        Object.assign(this, { status, response });
        queueMicrotask(() => this.onload());
      }
    };

  it.each([
    [200, new ArrayBuffer(8), true],
    [0, new ArrayBuffer(8), true],
    [404, new ArrayBuffer(8), false],
    [200, new ArrayBuffer(0), false],
    [0, new Blob(['asm']), true],
    [500, new Blob(['asm']), false],
    [200, new Blob([]), false],
  ])('reads a file answered with status %s (%#)', async (status, response, ok) => {
    const reading = readFile('quillo://app/runtime/x.wasm', response instanceof Blob ? 'blob' : 'arraybuffer', answering(status, response));
    if (ok) await expect(reading).resolves.toBe(response);
    else await expect(reading).rejects.toThrow('quillo://app/runtime/x.wasm');
  });

  it('reads a binary as an ArrayBuffer', async () => {
    let asked;
    class Request extends answering(200, new ArrayBuffer(4)) {
      send() {
        asked = this.responseType;
        super.send();
      }
    }
    await readBinary('quillo://app/runtime/x.wasm', Request);
    expect(asked).toBe('arraybuffer');
  });

  // The smallest module with one function, and the same with its function's body cut short.
  const wasmModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 4, 1, 2, 0, 11]);
  const cutModule = wasmModule.slice(0, -3);

  it('compiles the runtime from its file as it streams in, and fails on a broken file', async () => {
    const module = await compileRuntime('quillo://app/runtime/x.wasm', { Request: answering(0, new Blob([wasmModule])) });
    expect(module).toBeInstanceOf(WebAssembly.Module);
    await expect(compileRuntime('quillo://app/runtime/x.wasm', { Request: answering(0, new Blob([cutModule])) })).rejects.toThrow(
      WebAssembly.CompileError,
    );
    await expect(compileRuntime('quillo://app/runtime/x.wasm', { Request: answering(404, new Blob([wasmModule])) })).rejects.toThrow(
      'status 404',
    );
  });
});
