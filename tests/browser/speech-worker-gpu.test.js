/**
 * The speech worker's GPU engine in Chromium, on a software WebGPU adapter:
 * the fp32 model on "webgpu", the CPU fallback after a failed GPU synthesis
 * and the CPU model that then stands for "webgpu".
 */
import { afterAll, beforeAll, expect, it } from 'vitest';
import { sharedMemoryArg } from '../support/chromium.mjs';
import { buildSpeechPages, startSpeechSite } from './speech-harness-setup.mjs';

let speechSite;
let browser;
let page;

beforeAll(async () => {
  await buildSpeechPages();
  speechSite = await startSpeechSite();
  ({ browser, page } = await speechSite.openHarness({ softwareGpu: true, args: [sharedMemoryArg] }));
});

afterAll(async () => {
  await browser?.close();
  await speechSite?.close();
});

const brief = (reply) => [reply.type, reply.backend ?? reply.file ?? reply.error];

it('runs the fp32 model on the GPU and keeps the CPU model after a failed GPU synthesis', async () => {
  const replies = await page.evaluate(async () => {
    const { makeSpeechWorker, ask } = window.speechHarness;
    const worker = makeSpeechWorker();
    let id = 0;
    const send = (request) => ask(worker, { id: ++id, voice: 'af_heart', text: 'Speak up.', ...request });
    const result = {
      adapter: Boolean(await navigator.gpu?.requestAdapter()),
      prepare: await send({ type: 'prepare', engine: 'auto' }),
      unknownVoice: await send({ type: 'generate', engine: 'auto', voice: 'zz_nobody' }),
      afterFallback: await send({ type: 'generate', engine: 'webgpu' }),
      wasm: await send({ type: 'prepare', engine: 'wasm' }),
      gpuAgain: await send({ type: 'prepare', engine: 'webgpu' }),
    };
    worker.terminate();
    return result;
  });
  expect(replies.adapter).toBe(true);

  const loadingFiles = (list) => new Set(list.filter((r) => r.type === 'loading').map((r) => r.file));
  expect(loadingFiles(replies.prepare)).toEqual(
    new Set(['config.json', 'tokenizer.json', 'tokenizer_config.json', 'onnx/model.onnx']),
  );
  expect(replies.prepare.map((reply) => reply.type)).not.toContain('fallback');
  expect(brief(replies.prepare.at(-1))).toEqual(['ready', 'webgpu']);

  const unknown = replies.unknownVoice.map(brief);
  expect(unknown.slice(0, 2)).toEqual([['generating', 'webgpu'], ['fallback', undefined]]);
  expect(loadingFiles(replies.unknownVoice)).toContain('onnx/model_quantized.onnx');
  expect(unknown.at(-1)).toEqual(['error', 'Could not run the voice on this device. Try again or connect a provider.']);

  expect(replies.afterFallback.map(brief)).toEqual([['generating', 'wasm'], ['audio', 'wasm']]);
  expect(loadingFiles(replies.wasm)).toContain('onnx/model_quantized.onnx');
  expect(brief(replies.wasm.at(-1))).toEqual(['ready', 'wasm']);
  expect(loadingFiles(replies.gpuAgain)).toContain('onnx/model.onnx');
  expect(brief(replies.gpuAgain.at(-1))).toEqual(['ready', 'webgpu']);
});
