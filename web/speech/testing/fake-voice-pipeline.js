/**
 * A stand-in for the Kokoro pipeline's loader, for driving VoiceRunner
 * without a model: records every load, emits download events like the real
 * loader, and fails where a test asks it to.
 */

export const modelFiles = { fp32: 'onnx/model.onnx', q8: 'onnx/model_quantized.onnx' };

/**
 * @param {{ gpu?: boolean, failLoadOn?: string[], failSpeechOn?: string[], clock?: { now: number } }} [options]
 */
export function fakeVoicePipeline({ gpu = true, failLoadOn = [], failSpeechOn = [], clock = { now: 0 } } = {}) {
  const loads = [];
  const disposed = [];
  let gpuQuestions = 0;

  const makeModel = (device) => {
    const audio = Float32Array.from({ length: 2400 }, (_, i) => Math.sin(i / 10));
    return {
      device,
      audio,
      async generate(text, { voice }) {
        clock.now += 40;
        if (typeof text !== 'string' || voice === 'xx_unknown' || failSpeechOn.includes(device)) {
          throw new Error(`cannot speak on ${device}`);
        }
        return { audio, sampling_rate: 24000 };
      },
      model: {
        async dispose() {
          disposed.push(device);
        },
      },
    };
  };

  return {
    loads,
    disposed,
    get gpuQuestions() {
      return gpuQuestions;
    },
    now: () => clock.now,
    async hasGpu() {
      gpuQuestions += 1;
      return gpu;
    },
    async load({ device, dtype, progress_callback }) {
      loads.push({ device, dtype });
      const file = modelFiles[dtype];
      progress_callback({ status: 'initiate', file });
      progress_callback({ status: 'progress', file, progress: 12.5 });
      progress_callback({ status: 'progress', file: 'tokenizer.json', progress: 100 });
      progress_callback({ status: 'progress', file, progress: 100 });
      progress_callback({ status: 'done', file });
      clock.now += 250;
      if (failLoadOn.includes(device)) throw new Error(`cannot load on ${device}`);
      return makeModel(device);
    },
  };
}
