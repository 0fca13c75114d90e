import { describe, expect, it } from 'vitest';
import { readBinary, routeVoiceDownloads, runtimeFolder, wasmThreadCount } from './speech-runtime.js';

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

  it.each([
    [200, new ArrayBuffer(8), true],
    [0, new ArrayBuffer(8), true],
    [404, new ArrayBuffer(8), false],
    [200, new ArrayBuffer(0), false],
  ])('reads a binary answered with status %s', async (status, response, ok) => {
    class FakeRequest {
      open(method, url) {
        this.url = url;
      }
      send() {
        Object.assign(this, { status, response });
        queueMicrotask(() => this.onload());
      }
    }
    const reading = readBinary('quillo://app/runtime/x.wasm', FakeRequest);
    if (ok) await expect(reading).resolves.toBe(response);
    else await expect(reading).rejects.toThrow('quillo://app/runtime/x.wasm');
  });
});
