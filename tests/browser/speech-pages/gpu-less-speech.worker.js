// The speech worker where there is no WebGPU, with the runtime files it reads recorded.
import './without-webgpu.js';
import './record-runtime-reads.js';
import '../../../web/speech/speech.worker.js';
