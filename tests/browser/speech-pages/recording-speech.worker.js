// The speech worker with its WebAssembly compilations recorded.
import './record-wasm-calls.js';
import '../../../web/speech/speech.worker.js';
